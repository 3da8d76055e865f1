#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

// Paints a table's cells as one line of plain text on the cell's background
// (selection, or the model's background and text colours), cut short with an
// ellipsis when the column is too narrow: what the standard delegate paints
// for such cells, without its general layout work on every repaint. The
// texts are laid out once and kept (the line monitor's tables show the same
// few strings over and over: directions, addresses, function names,
// outcomes, the requests' bytes), so a repaint mostly draws glyphs already
// placed.
class PlainTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    // A text laid out whole, and cut to the width it last had to fit.
    struct LaidOutText {
        QStaticText whole;
        int cutWidth = -1;
        QStaticText cut;
    };
    const QStaticText& laidOut(const QString& text, int width, const QFont& font) const;

    // Kept texts are forgotten all at once past this many (new frames bring
    // new times and readings every second).
    static constexpr int KeptTexts = 2000;
    mutable QHash<QString, LaidOutText> m_texts;
    mutable QFont m_font;
};
