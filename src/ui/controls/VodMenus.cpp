// Styled menus and their item texts.
#include "ui/controls/VodMenus.h"

#include "platform/gdiplus/GdiTypes.h"
#include "platform/gui/Controls.h"

#include <QKeyEvent>

namespace {

// Turns shortcuts into menu text and key presses into shortcuts. ShortCutText either takes the
// class library's text or builds its own from KeyboardKeyName, with the case settled by
// WriteKeyName; ShortCutOfKey goes the other way, from a Qt key event to a virtual key with
// modifier bits.
const QString WinPrefix = QStringLiteral("Win+");

// Writes a key name as the menus show it: first letter as is, the rest lower case, a letter
// after "(" upper case.
QString WriteKeyName(const QString& name)
{
    QString text;
    text.reserve(name.size());
    // Only the very first letter and one after "(" escape lower case, so "Page Up" comes out as
    // "Page up".
    for (int i = 0; i < name.size(); ++i) {
        if (i == 0)
            text += name[i];
        else if (name[i - 1] == QLatin1Char('('))
            text += name[i].toUpper();
        else
            text += name[i].toLower();
    }
    return text;
}

} // namespace

// Looks the low byte up in a fixed English table, so modifier bits in key do not matter. Function
// keys yield an empty string here; ShortCutText names them itself.
QString KeyboardKeyName(int key)
{
    switch (key & 0xFF) {
    case 0x08: return QStringLiteral("Backspace");
    case 0x09: return QStringLiteral("Tab");
    case 0x0D: return QStringLiteral("Enter");
    case 0x10: return QStringLiteral("Shift");
    case 0x11: return QStringLiteral("Ctrl");
    case 0x12: return QStringLiteral("Alt");
    case 0x13: return QStringLiteral("Pause");
    case 0x1B: return QStringLiteral("Esc");
    case 0x20: return QStringLiteral("Space");
    case 0x21: return QStringLiteral("Page Up");
    case 0x22: return QStringLiteral("Page Down");
    case 0x23: return QStringLiteral("End");
    case 0x24: return QStringLiteral("Home");
    case 0x25: return QStringLiteral("Left");
    case 0x26: return QStringLiteral("Up");
    case 0x27: return QStringLiteral("Right");
    case 0x28: return QStringLiteral("Down");
    case 0x2D: return QStringLiteral("Insert");
    case 0x2E: return QStringLiteral("Delete");
    case 0x6A: return QStringLiteral("Num *");
    case 0x6B: return QStringLiteral("Num +");
    case 0x6D: return QStringLiteral("Num -");
    case 0x6E: return QStringLiteral("Num Del");
    case 0x6F: return QStringLiteral("Num /");
    default: break;
    }
    const int k = key & 0xFF;
    // Virtual-key codes of digits and letters equal their character codes.
    if ((k >= '0' && k <= '9') || (k >= 'A' && k <= 'Z'))
        return QString(QChar(k));
    if (k >= 0x60 && k <= 0x69)
        return QStringLiteral("Num %1").arg(k - 0x60);
    return {};
}

QString ShortCutText(TShortCut shortCut, bool intl)
{
    if (!intl) {
        QString text = ShortCutToText(shortCut);
        if (shortCut & 0x200)
            text.prepend(WinPrefix);
        return text;
    }
    const int key = shortCut & 0xFF;
    QString text;
    // Virtual keys 112 to 135 are F1 to F24, hence the offset of 111.
    if (key >= 112 && key <= 135)
        text = QStringLiteral("F%1").arg(key - 111);
    else
        text = WriteKeyName(KeyboardKeyName(key));
    // Each modifier goes in front of the text so far, so the last one tested comes first: Ctrl and
    // Shift with S give "Ctrl+Shift+S".
    if (shortCut & scShift)
        text.prepend(WriteKeyName(KeyboardKeyName(0x10)) + QLatin1Char('+'));
    if (shortCut & scCtrl)
        text.prepend(WriteKeyName(KeyboardKeyName(0x11)) + QLatin1Char('+'));
    if (shortCut & scAlt)
        text.prepend(WriteKeyName(KeyboardKeyName(0x12)) + QLatin1Char('+'));
    return text;
}

TShortCut ShortCutOfKey(const QKeyEvent* event)
{
    const int key = VirtualKeyFromQtKey(event->key(), event->modifiers());
    // A modifier pressed alone is no shortcut yet; it counts only through the bits added below to
    // another key.
    if (key == 0 || key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU)
        return scNone;
    TShortCut modifiers = 0;
    if (event->modifiers() & Qt::ShiftModifier)
        modifiers |= scShift;
    if (event->modifiers() & Qt::ControlModifier)
        modifiers |= scCtrl;
    if (event->modifiers() & Qt::AltModifier)
        modifiers |= scAlt;
    return ShortCut(key, modifiers);
}

// This is a symbolic system colour, so it needs ColorToRGB before its bytes are read.
TColor DisabledMenuTextColor() { return clBtnShadow; }
