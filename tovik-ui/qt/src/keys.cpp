#include <tovik_ui_qt/keys.hpp>

#include <QChar>
#include <QString>
#include <Qt>

namespace tovik_ui_qt {

namespace {

std::string_view named_key(int key) {
    switch (key) {
        case Qt::Key_Up:
            return "up";
        case Qt::Key_Down:
            return "down";
        case Qt::Key_Left:
            return "left";
        case Qt::Key_Right:
            return "right";
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return "enter";
        case Qt::Key_Escape:
            return "escape";
        case Qt::Key_Backspace:
            return "backspace";
        case Qt::Key_Delete:
            return "delete";
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return "tab";
        case Qt::Key_Space:
            return "space";
        case Qt::Key_Home:
            return "home";
        case Qt::Key_End:
            return "end";
        case Qt::Key_PageUp:
            return "pageup";
        case Qt::Key_PageDown:
            return "pagedown";
        default:
            break;
    }
    static constexpr std::string_view FUNCTION_KEYS[] = {"f1", "f2", "f3", "f4",  "f5",  "f6",
                                                         "f7", "f8", "f9", "f10", "f11", "f12"};
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return FUNCTION_KEYS[static_cast<std::size_t>(key - Qt::Key_F1)];
    return {};
}

// Qt's key codes below 0x01000000 are the Unicode code points of the key's
// unshifted character (upper case for letters); the rest are function keys.
constexpr int FIRST_FUNCTION_KEY = 0x01000000;

bool printable(const QString& s) {
    if (s.isEmpty()) return false;
    for (const QChar c : s)
        if (!c.isPrint() && !c.isSurrogate()) return false;
    return true;
}

}  // namespace

tovik_ui::KeyEvent key_event(int key, unsigned modifiers, std::string_view text) {
    tovik_ui::KeyEvent ev;
    auto& k = ev.keystroke;
    k.control = (modifiers & Qt::ControlModifier) != 0;
    k.alt = (modifiers & Qt::AltModifier) != 0;
    k.shift = (modifiers & Qt::ShiftModifier) != 0;
    k.meta = (modifiers & Qt::MetaModifier) != 0;
    const bool commands = k.control || k.alt || k.meta;
    const QString typed = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));

    QString character;
    if (const auto name = named_key(key); !name.empty()) {
        k.key = std::string(name);
    } else if (key > 0x20 && key < FIRST_FUNCTION_KEY) {
        character = QString::fromUcs4(reinterpret_cast<const char32_t*>(&key), 1).toLower();
    } else if (!commands && printable(typed)) {
        character = typed.toLower();
    }
    if (!character.isEmpty()) {
        k.key = character.toStdString();
        // Shift is part of a non-letter character: Shift and "=" give "+".
        if (!character.at(0).isLetter()) k.shift = false;
    }
    if (!commands && printable(typed)) ev.text = typed.toStdString();
    return ev;
}

}  // namespace tovik_ui_qt
