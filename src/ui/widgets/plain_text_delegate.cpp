/*
 * Paints each cell itself: it fills the selection highlight or the model's background, draws the
 * display text as a kept QStaticText placed left or right inside a style margin, and draws the
 * focus frame last so that it lies over the text. laidOut keeps one entry per text, holding the
 * whole layout and one cut layout for the last width that text had to fit. The table is keyed by
 * text alone, so it is emptied whenever the font changes or it reaches KeptTexts entries.
 */
#include "ui/widgets/plain_text_delegate.h"

#include "ui/widgets/laid_out_line.h"

#include <QApplication>
#include <QPainter>

const QStaticText& PlainTextDelegate::laidOut(const QString& text, int width,
                                              const QFont& font) const {
    // Clearing on a font change keeps a layout made for one font from being drawn in another.
    // Clearing at the cap bounds the table: with 2000 texts kept, the next call empties it before
    // adding its own text.
    if (font != m_font || m_texts.size() >= KeptTexts) {
        m_texts.clear();
        m_font = font;
    }
    auto found = m_texts.find(text);
    // A new entry is laid out whole only; a cut width of -1 marks that no cut layout has been made
    // yet.
    if (found == m_texts.end())
        found = m_texts.insert(text, LaidOutText{laidOutLine(text, font), -1, {}});
    LaidOutText& laid = found.value();
    // The returned reference points into m_texts and holds only until the next call clears or
    // inserts; paint uses it before calling again.
    if (laid.whole.size().width() <= width)
        return laid.whole;
    // The cut layout is reused while the width stays the same; any other width lays it out again
    // and replaces it.
    if (laid.cutWidth != width) {
        laid.cut = laidOutLineCut(text, font, width);
        laid.cutWidth = width;
    }
    return laid.cut;
}

void PlainTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const bool selected = option.state & QStyle::State_Selected;
    // Disabled takes precedence over active, so a disabled cell in the active window still gets
    // the Disabled colours.
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                               : QPalette::Inactive;
    QColor textColour;
    if (selected) {
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
        textColour = option.palette.color(group, QPalette::HighlightedText);
    } else {
        const QVariant background = index.data(Qt::BackgroundRole);
        // Without a model background nothing is filled, and the view's own background shows
        // through.
        if (background.isValid())
            painter->fillRect(option.rect, qvariant_cast<QBrush>(background));
        const QVariant foreground = index.data(Qt::ForegroundRole);
        textColour = foreground.isValid() ? qvariant_cast<QBrush>(foreground).color()
                                          : option.palette.color(group, QPalette::Text);
    }

    const QString text = displayText(index.data(Qt::DisplayRole), option.locale);
    if (!text.isEmpty()) {
        // The style's margin on either side of an item's text.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect area = option.rect.adjusted(margin, 0, -margin, 0);
        const QStaticText& laid = laidOut(text, area.width(), option.font);
        const QSizeF size = laid.size();
        const QVariant alignment = index.data(Qt::TextAlignmentRole);
        // Only right alignment is honoured; any other alignment, centred included, is drawn from
        // the left edge.
        const bool right =
            alignment.isValid() && (Qt::Alignment(alignment.toInt()) & Qt::AlignRight);
        // For example, an area at x 4 that is 100 wide, holding a text 30 wide, puts the text at x
        // 74.
        const qreal x = right ? area.x() + area.width() - size.width() : area.x();
        const qreal y = area.y() + (area.height() - size.height()) / 2;
        painter->save();
        // The clip keeps the glyphs inside the margins even when a laid-out line is wider than the
        // area.
        painter->setClipRect(area, Qt::IntersectClip);
        painter->setFont(option.font);
        painter->setPen(textColour);
        painter->drawStaticText(QPointF(x, y), laid);
        painter->restore();
    }

    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Copies the shared QStyleOption part (state, palette, rect, direction) into the focus
        // option.
        focus.QStyleOption::operator=(option);
        focus.rect = option.rect;
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        focus.backgroundColor =
            option.palette.color(group, selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
}
