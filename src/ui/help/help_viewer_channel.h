#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUrl>

// What the program and its help viewer (kestravo-help) say to each other,
// one message a line of UTF-8 text: the program writes its commands to the
// viewer's standard input, the viewer its reports to its standard output.
// A line is a word, and for some messages a blank and an argument:
//
//   program to viewer            viewer to program
//   show ADDRESS                 ready              the window is shown
//   raise                        page ADDRESS       the page shown changed
//   close                        loaded 1|0 TITLE   a navigation ended (0: failed)
//                                geometry HEX       the window's geometry settled
//                                closed             the operator closed the window
//
// ADDRESS is a URL in its percent-encoded form, HEX the window's saved
// geometry (QWidget::saveGeometry()) in hexadecimal. An end of file on the
// viewer's standard input means the program is gone: the viewer ends.
struct HelpMessage {
    enum class Kind { Unknown, Show, Raise, Close, Ready, Page, Loaded, Geometry, Closed };

    Kind kind = Kind::Unknown;
    QUrl address;        // Show, Page
    bool ok = false;     // Loaded
    QString title;       // Loaded
    QByteArray geometry; // Geometry

    static HelpMessage show(const QUrl& address) { return {Kind::Show, address, false, {}, {}}; }
    static HelpMessage page(const QUrl& address) { return {Kind::Page, address, false, {}, {}}; }
    static HelpMessage loaded(bool ok, const QString& title) {
        return {Kind::Loaded, {}, ok, title, {}};
    }
    static HelpMessage geometryOf(const QByteArray& saved) {
        return {Kind::Geometry, {}, false, {}, saved};
    }
    static HelpMessage plain(Kind kind) { return {kind, {}, false, {}, {}}; }

    bool operator==(const HelpMessage&) const = default;
};

// The message as a line, its line end included. A title's line breaks
// become blanks.
QByteArray helpMessageLine(const HelpMessage& message);
// The message a line holds (without its line end); Kind::Unknown for a line
// that is not one, an address that is not valid or an argument missing.
HelpMessage parseHelpMessage(QByteArrayView line);

// Cuts a stream into lines. Bytes come in as they arrive; a line longer than
// MaxLineBytes is dropped whole, so a runaway writer cannot grow it without
// bound.
class HelpLineBuffer {
public:
    static constexpr qsizetype MaxLineBytes = 64 * 1024;

    // Adds bytes and calls each(line) for every line they complete.
    template <typename Each> void add(QByteArrayView bytes, Each&& each) {
        for (const char c : bytes) {
            if (c == '\n') {
                if (!m_overlong)
                    each(QByteArrayView(m_line));
                m_line.clear();
                m_overlong = false;
            } else if (m_line.size() < MaxLineBytes) {
                m_line.append(c);
            } else {
                m_overlong = true;
            }
        }
    }

private:
    QByteArray m_line;
    bool m_overlong = false;
};
