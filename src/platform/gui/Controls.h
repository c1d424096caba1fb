#pragma once
// The control base: every control is a QWidget and a TComponent, and the class library's
// control classes translate Qt's events into its messages and calls.
//
// Messages: Perform(msg, wparam, lparam) runs WndProc, which dispatches the CM_, CN_ and WM_
// messages below to virtual handlers named after them (CMMouseEnter, WMLButtonDown...); a
// control overrides a handler and calls the base one for the inherited behaviour. Unknown
// messages go to DefaultHandler (Result 0).
//
// Event translation (each Qt event handler runs through Application->GuardedCall):
// - paint: the control's back buffer (ARGB32 premultiplied, the control's size) is cleared
//   transparent; a windowed control gets WM_ERASEBKGND (the default fills the client area
//   with Color), then WM_PAINT, whose default paints the Canvas through Paint(); the buffer
//   is then drawn onto the widget in one drawImage. Repaint() paints at once unless the
//   control is painting already (then it is an Invalidate);
// - mouse: enter/leave -> CM_MOUSEENTER/CM_MOUSELEAVE; press/release/double click ->
//   WM_xBUTTONDOWN/UP/DBLCLK; a double click on a control without csDoubleClicks is a
//   second press. The default handlers call MouseDown, then on release Click (left button,
//   csClickEvents, released inside) before MouseUp; a double click calls DblClick then
//   MouseDown with ssDouble; move -> MouseMove; wheel -> DoMouseWheel, and a wheel the
//   control does not handle goes on to its parent;
// - context menu: a right click (the window system's context request from the mouse), the
//   menu key and Shift+F10 (in the key translation, when KeyDown left the key) send
//   WM_CONTEXTMENU (LParam the screen point, -1 from a key); see WMContextMenu. The window
//   system's own context request from a key is not used: the keys make theirs. A request
//   that reaches a Qt widget inside a control (a control's line edit, text editor, list,
//   scroll bar...) goes to that control and never opens the widget's own menu. A right
//   press whose handlers opened a menu (which took the button's release) asks for nothing
//   more;
// - keys (windowed controls): CN_KEYDOWN first (dialog keys: Tab, arrows, Return, Escape go
//   to the form as CM_DIALOGKEY unless the control wants them by WM_GETDLGCODE); when that
//   did not handle the key, WM_KEYDOWN -> KeyDown, then for the typed characters CN_CHAR
//   (characters a control does not want go to the form as CM_DIALOGCHAR, the accelerators)
//   and WM_CHAR -> KeyPress; release -> WM_KEYUP -> KeyUp. With Alt held the WM_SYS
//   variants are used and every character goes to the form as an accelerator first.
// - focus: WM_KILLFOCUS -> CM_EXIT -> DoExit; WM_SETFOCUS -> CM_ENTER -> DoEnter, then the
//   form broadcasts CM_FOCUSCHANGED (LParam = the focused control) to all its controls;
// - property changes: CM_ENABLEDCHANGED, CM_FONTCHANGED (children with ParentFont follow),
//   CM_TEXTCHANGED, CM_COLORCHANGED (children with ParentColor follow), CM_VISIBLECHANGED,
//   CM_SHOWHINTCHANGED, CM_CURSORCHANGED;
// - timers: SetTimer/KillTimer per control; each tick is WM_TIMER -> WMTimer(id).
//
// A disabled control (its own Enabled off, or a parent's) takes no keys, no mouse button, no
// wheel and no context request (TakesUserInput): Qt hands its keys, button presses and wheel
// turns on to the parent widget, and a right click on it asks its first enabled parent, as a
// disabled window lets clicks through to its parent. The mouse buttons and the wheel stop at
// every Qt widget of a disabled control before its event filters and handlers (an editor, a
// list's viewport, a scroll bar): they go on to the first enabled parent widget. Mouse moves
// still reach it, so its hint shows. A control disabled while it has the focus (or holds it
// in a child) leaves the focus to its form (TCustomForm::DefocusControl), never to another
// control: the keys then reach the form.
//
// Destruction: once a control's destruction starts (BeforeDestruction, run by Free and by
// its owner or parent, or its destructor when it is deleted directly) it takes no more
// events: the signals its own Qt widgets connected to it are cut, its event filters on them
// removed, and the events that still reach it are not translated (a focused editor that the
// toolkit tells of its lost focus while it goes reaches no half-destroyed control).
//
// Layout: a windowed parent lays out its aligned children (alTop, alBottom, alLeft,
// alRight, then alClient, each group by position) whenever it is resized or a child's
// bounds, visibility or alignment change; anchored children keep their distances to the
// anchored edges of their parent.
//
// Error model: exceptions raised by handlers reach Application->HandleException through the
// guard and go no further. Thread-safety: UI thread only.
#include "platform/core/Component.h"
#include "platform/core/MessageWindow.h"
#include "platform/gdi/Graphics.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QColor;
class QFont;
class QKeyEvent;

// ---------------------------------------------------------------------------------------
// Messages and keys
// ---------------------------------------------------------------------------------------

constexpr unsigned WM_CREATE = 0x0001;
constexpr unsigned WM_DESTROY = 0x0002;
constexpr unsigned WM_MOVE = 0x0003;
constexpr unsigned WM_SIZE = 0x0005;
constexpr unsigned WM_ACTIVATE = 0x0006;
constexpr unsigned WM_SETFOCUS = 0x0007;
constexpr unsigned WM_KILLFOCUS = 0x0008;
constexpr unsigned WM_ENABLE = 0x000A;
constexpr unsigned WM_SETREDRAW = 0x000B;
constexpr unsigned WM_SETTEXT = 0x000C;
constexpr unsigned WM_GETTEXT = 0x000D;
constexpr unsigned WM_GETTEXTLENGTH = 0x000E;
constexpr unsigned WM_PAINT = 0x000F;
constexpr unsigned WM_CLOSE = 0x0010;
constexpr unsigned WM_QUIT = 0x0012;
constexpr unsigned WM_ERASEBKGND = 0x0014;
constexpr unsigned WM_SYSCOLORCHANGE = 0x0015;
constexpr unsigned WM_SHOWWINDOW = 0x0018;
constexpr unsigned WM_CANCELMODE = 0x001F;
constexpr unsigned WM_SETCURSOR = 0x0020;
constexpr unsigned WM_GETMINMAXINFO = 0x0024;
constexpr unsigned WM_NEXTDLGCTL = 0x0028;
constexpr unsigned WM_MEASUREITEM = 0x002C;
constexpr unsigned WM_WINDOWPOSCHANGING = 0x0046;
constexpr unsigned WM_WINDOWPOSCHANGED = 0x0047;
constexpr unsigned WM_CONTEXTMENU = 0x007B;
constexpr unsigned WM_STYLECHANGING = 0x007C;
constexpr unsigned WM_STYLECHANGED = 0x007D;
constexpr unsigned WM_DISPLAYCHANGE = 0x007E;
constexpr unsigned WM_GETICON = 0x007F;
constexpr unsigned WM_SETICON = 0x0080;
constexpr unsigned WM_NCCREATE = 0x0081;
constexpr unsigned WM_NCCALCSIZE = 0x0083;
constexpr unsigned WM_NCHITTEST = 0x0084;
constexpr unsigned WM_NCACTIVATE = 0x0086;
constexpr unsigned WM_GETDLGCODE = 0x0087;
constexpr unsigned WM_NCLBUTTONDOWN = 0x00A1;
constexpr unsigned WM_KEYDOWN = 0x0100;
constexpr unsigned WM_KEYUP = 0x0101;
constexpr unsigned WM_CHAR = 0x0102;
constexpr unsigned WM_SYSKEYDOWN = 0x0104;
constexpr unsigned WM_SYSKEYUP = 0x0105;
constexpr unsigned WM_SYSCHAR = 0x0106;
constexpr unsigned WM_COMMAND = 0x0111;
constexpr unsigned WM_SYSCOMMAND = 0x0112;
constexpr unsigned WM_TIMER = 0x0113;
constexpr unsigned WM_MENUSELECT = 0x011F;
constexpr unsigned WM_MOUSEFIRST = 0x0200;
constexpr unsigned WM_MOUSEMOVE = 0x0200;
constexpr unsigned WM_LBUTTONDOWN = 0x0201;
constexpr unsigned WM_LBUTTONUP = 0x0202;
constexpr unsigned WM_LBUTTONDBLCLK = 0x0203;
constexpr unsigned WM_RBUTTONDOWN = 0x0204;
constexpr unsigned WM_RBUTTONUP = 0x0205;
constexpr unsigned WM_RBUTTONDBLCLK = 0x0206;
constexpr unsigned WM_MBUTTONDOWN = 0x0207;
constexpr unsigned WM_MBUTTONUP = 0x0208;
constexpr unsigned WM_MBUTTONDBLCLK = 0x0209;
constexpr unsigned WM_MOUSEWHEEL = 0x020A;
constexpr unsigned WM_MOUSELAST = 0x020A;
constexpr unsigned WM_CAPTURECHANGED = 0x0215;
constexpr unsigned WM_MOVING = 0x0216;
constexpr unsigned WM_DEVICECHANGE = 0x0219;
constexpr unsigned WM_MOUSELEAVE = 0x02A3;
constexpr unsigned WM_THEMECHANGED = 0x031A;

constexpr unsigned CM_BASE = 0xB000;
constexpr unsigned CM_ACTIVATE = CM_BASE + 0;
constexpr unsigned CM_DEACTIVATE = CM_BASE + 1;
constexpr unsigned CM_CANCELMODE = CM_BASE + 4;
constexpr unsigned CM_DIALOGKEY = CM_BASE + 5;  // WParam: virtual key, LParam: key data
constexpr unsigned CM_DIALOGCHAR = CM_BASE + 6; // WParam: character, LParam: key data
constexpr unsigned CM_FOCUSCHANGED = CM_BASE + 7; // LParam: the focused TWinControl*
constexpr unsigned CM_PARENTFONTCHANGED = CM_BASE + 8;
constexpr unsigned CM_PARENTCOLORCHANGED = CM_BASE + 9;
constexpr unsigned CM_HITTEST = CM_BASE + 10;
constexpr unsigned CM_VISIBLECHANGED = CM_BASE + 11; // WParam: the new Visible
constexpr unsigned CM_ENABLEDCHANGED = CM_BASE + 12;
constexpr unsigned CM_COLORCHANGED = CM_BASE + 13;
constexpr unsigned CM_FONTCHANGED = CM_BASE + 14;
constexpr unsigned CM_CURSORCHANGED = CM_BASE + 15;
constexpr unsigned CM_TEXTCHANGED = CM_BASE + 18;
constexpr unsigned CM_MOUSEENTER = CM_BASE + 19; // LParam: 0, or the child it came from
constexpr unsigned CM_MOUSELEAVE = CM_BASE + 20; // LParam: 0, or the child it came from
constexpr unsigned CM_BUTTONPRESSED = CM_BASE + 24;
constexpr unsigned CM_SHOWINGCHANGED = CM_BASE + 25;
constexpr unsigned CM_ENTER = CM_BASE + 26;
constexpr unsigned CM_EXIT = CM_BASE + 27;
constexpr unsigned CM_DESIGNHITTEST = CM_BASE + 28;
constexpr unsigned CM_WANTSPECIALKEY = CM_BASE + 30;
constexpr unsigned CM_RELEASE = CM_BASE + 33;
constexpr unsigned CM_SHOWHINTCHANGED = CM_BASE + 34;
constexpr unsigned CM_PARENTSHOWHINTCHANGED = CM_BASE + 35;
constexpr unsigned CM_SYSCOLORCHANGE = CM_BASE + 36;
constexpr unsigned CM_WININICHANGE = CM_BASE + 37; // WParam: the SPI_ setting that changed, 0 for any
constexpr unsigned CM_TABSTOPCHANGED = CM_BASE + 40;
constexpr unsigned CM_CONTROLLISTCHANGE = CM_BASE + 44; // WParam: control, LParam: 1 inserting
constexpr unsigned CM_CHILDKEY = CM_BASE + 46;
constexpr unsigned CM_HINTSHOW = CM_BASE + 48; // LParam: THintInfo*; Result 1 = no hint
constexpr unsigned CM_INVALIDATE = CM_BASE + 52;
constexpr unsigned CM_SYSFONTCHANGED = CM_BASE + 53; // the desktop's fonts changed
constexpr unsigned CM_CONTROLCHANGE = CM_BASE + 54; // WParam: control, LParam: 1 inserted
constexpr unsigned CM_CHANGED = CM_BASE + 55;
constexpr unsigned CM_BORDERCHANGED = CM_BASE + 59;
constexpr unsigned CM_MOUSEWHEEL = CM_BASE + 67;
constexpr unsigned CM_STYLECHANGED = CM_BASE + 90;

constexpr unsigned CN_BASE = 0xBC00;
constexpr unsigned CN_COMMAND = CN_BASE + WM_COMMAND;
constexpr unsigned CN_KEYDOWN = CN_BASE + WM_KEYDOWN;
constexpr unsigned CN_KEYUP = CN_BASE + WM_KEYUP;
constexpr unsigned CN_CHAR = CN_BASE + WM_CHAR;
constexpr unsigned CN_SYSKEYDOWN = CN_BASE + WM_SYSKEYDOWN;
constexpr unsigned CN_SYSCHAR = CN_BASE + WM_SYSCHAR;

// WM_GETDLGCODE results.
constexpr int DLGC_WANTARROWS = 0x0001;
constexpr int DLGC_WANTTAB = 0x0002;
constexpr int DLGC_WANTALLKEYS = 0x0004;
constexpr int DLGC_HASSETSEL = 0x0008;
constexpr int DLGC_WANTCHARS = 0x0080;
constexpr int DLGC_BUTTON = 0x2000;

// WM_NCHITTEST results the controls use.
constexpr int HTTRANSPARENT = -1;
constexpr int HTNOWHERE = 0;
constexpr int HTCLIENT = 1;
constexpr int HTCAPTION = 2;

// Mouse message WParam bits.
constexpr unsigned MK_LBUTTON = 0x0001;
constexpr unsigned MK_RBUTTON = 0x0002;
constexpr unsigned MK_SHIFT = 0x0004;
constexpr unsigned MK_CONTROL = 0x0008;
constexpr unsigned MK_MBUTTON = 0x0010;

// Key message LParam bits.
constexpr qintptr KF_ALTDOWN_BIT = 0x20000000; // the Alt key was down
constexpr qintptr KF_REPEAT_BIT = 0x40000000;  // the key was already down (auto-repeat)

// Virtual-key codes. Letters and digits are their upper-case characters ('A' = 0x41).
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_CANCEL = 0x03;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_CLEAR = 0x0C;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SELECT = 0x29;
constexpr int VK_PRINT = 0x2A;
constexpr int VK_EXECUTE = 0x2B;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_HELP = 0x2F;
constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_APPS = 0x5D;
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_NUMPAD9 = 0x69;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SEPARATOR = 0x6C;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;
constexpr int VK_F10 = 0x79;
constexpr int VK_F12 = 0x7B;
constexpr int VK_F24 = 0x87;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
constexpr int VK_OEM_1 = 0xBA;      // ;:
constexpr int VK_OEM_PLUS = 0xBB;   // =+
constexpr int VK_OEM_COMMA = 0xBC;  // ,<
constexpr int VK_OEM_MINUS = 0xBD;  // -_
constexpr int VK_OEM_PERIOD = 0xBE; // .>
constexpr int VK_OEM_2 = 0xBF;      // /?
constexpr int VK_OEM_3 = 0xC0;      // `~
constexpr int VK_OEM_4 = 0xDB;      // [{
constexpr int VK_OEM_5 = 0xDC;      // \|
constexpr int VK_OEM_6 = 0xDD;      // ]}
constexpr int VK_OEM_7 = 0xDE;      // '"

// The virtual key of a Qt key (with the keypad flag from the modifiers); 0 for none.
int VirtualKeyFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers);
// The state of a key as the last input event left it: negative while it is down. Knows
// VK_SHIFT, VK_CONTROL, VK_MENU and the mouse buttons.
short GetKeyState(int virtualKey);
// The pointer's screen position as the last mouse event a control received gave it (it
// follows synthesised input too, unlike the window system's cursor position).
TPoint MouseMessageScreenPos();

// Packing of mouse positions into LParam (16-bit signed X and Y).
inline qintptr MakeMousePos(int x, int y) { return qintptr(quint32(quint16(qint16(x))) | (quint32(quint16(qint16(y))) << 16)); }
inline TPoint MousePos(qintptr lparam) { return {qint16(quint32(lparam) & 0xFFFF), qint16((quint32(lparam) >> 16) & 0xFFFF)}; }

// Shift state: a set as a bit mask, bit n = element n.
enum TShiftStateFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64 };
using TShiftState = unsigned;
// The shift state of mouse message keys (Alt from the key state).
TShiftState KeysToShiftState(unsigned keys);
// The shift state of key message data (Alt from the data, Shift and Ctrl from the key state).
TShiftState KeyDataToShiftState(qintptr keyData);
// The Shift, Ctrl and Alt of Qt's modifiers.
TShiftState ModifiersToShiftState(Qt::KeyboardModifiers modifiers);

enum TMouseButton { mbLeft, mbRight, mbMiddle };

enum TCursor : int { crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSize = -5,
                     crSizeNESW = -6, crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10,
                     crHourGlass = -11, crDrag = -12, crNoDrop = -13, crHSplit = -14, crVSplit = -15,
                     crMultiDrag = -16, crSQLWait = -17, crNo = -18, crAppStart = -19, crHelp = -20,
                     crHandPoint = -21, crSizeAll = -22 };
// Maps a class-library cursor to Qt's.
Qt::CursorShape CursorShapeOf(TCursor cursor);

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
// Text alignment in a control.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
// Shared vocabulary of the standard and styled controls.
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = unsigned; // bit n = element n
constexpr TAnchors AnchorBit(TAnchorKind kind) { return 1u << unsigned(kind); }

// Control styles (a set; bit n = element n).
enum TControlStyleFlag : unsigned {
    csAcceptsControls = 1u << 0, csCaptureMouse = 1u << 1, csDesignInteractive = 1u << 2, csClickEvents = 1u << 3,
    csFramed = 1u << 4, csSetCaption = 1u << 5, csOpaque = 1u << 6, csDoubleClicks = 1u << 7,
    csFixedWidth = 1u << 8, csFixedHeight = 1u << 9, csNoDesignVisible = 1u << 10, csReplicatable = 1u << 11,
    csNoStdEvents = 1u << 12, csDisplayDragImage = 1u << 13, csReflector = 1u << 14, csActionClient = 1u << 15,
    csMenuEvents = 1u << 16, csNeedsBorderPaint = 1u << 17, csParentBackground = 1u << 18, csPannable = 1u << 19,
    csAlignWithMargins = 1u << 20, csGestures = 1u << 21, csPaintBlackOpaqueOnGlass = 1u << 22,
    csOverrideStylePaint = 1u << 23
};
using TControlStyle = unsigned;
// Control states (a set; bit n = element n).
enum TControlStateFlag : unsigned {
    csLButtonDown = 1u << 0, csClicked = 1u << 1, csPalette = 1u << 2, csReadingState = 1u << 3,
    csAlignmentNeeded = 1u << 4, csFocusing = 1u << 5, csCreating = 1u << 6, csPaintCopy = 1u << 7,
    csCustomPaint = 1u << 8, csDestroyingHandle = 1u << 9, csDocking = 1u << 10, csDesignerHide = 1u << 11,
    csPanning = 1u << 12, csRecreating = 1u << 13, csAligning = 1u << 14, csGlassPaint = 1u << 15,
    csPrintClient = 1u << 16
};
using TControlState = unsigned;

class TControl;
class TWinControl;
class THintWindow;
class TBasicAction;
class TControlActionLink;

// How help is found for a control or an action: by keyword or by context number.
enum THelpType : int { htKeyword, htContext };
// The class of a control's action link (GetActionLinkClass): makes the link for a client.
using TControlActionLinkClass = TControlActionLink* (*)(TControl* client);

using TMouseEvent = std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;
using TMouseWheelEvent =
    std::function<void(TObject* sender, TShiftState shift, int wheelDelta, TPoint mousePos, bool& handled)>;
using TMouseWheelUpDownEvent = std::function<void(TObject* sender, TShiftState shift, TPoint mousePos, bool& handled)>;
using TKeyEvent = std::function<void(TObject* sender, WORD& key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(TObject* sender, QChar& key)>;

// Drag and drop between the controls of one form (TControl::BeginDrag). The drag follows the
// mouse itself (not the desktop's drag and drop): while it runs, pointer moves and the
// release anywhere in the program belong to it, and Esc cancels it.
enum TDragMode { dmManual, dmAutomatic };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };

// What a drag carries when OnStartDrag supplies one: it is then the source every OnDragOver
// and OnDragDrop receives instead of the dragging control. Not owned by the drag: whoever
// made it keeps it alive until OnEndDrag.
class TDragObject : public TObject {
    WL_CLASS(TDragObject, TObject)
public:
    TDragObject() = default;
};

// Asked of the control under the pointer; accept comes in true, a handler clears it to refuse.
using TDragOverEvent
    = std::function<void(TObject* sender, TObject* source, int x, int y, TDragState state, bool& accept)>;
// The drop on a control that accepted (x, y in its client coordinates).
using TDragDropEvent = std::function<void(TObject* sender, TObject* source, int x, int y)>;
// The drag starts; a handler may hand in its own drag object.
using TStartDragEvent = std::function<void(TObject* sender, TDragObject*& dragObject)>;
// The drag ended: target is the control that took the drop (x, y in its client coordinates),
// nullptr when the drag was cancelled or released where nothing accepted.
using TEndDragEvent = std::function<void(TObject* sender, TObject* target, int x, int y)>;

// Asked before a control's context menu opens (TControl::WMContextMenu): mousePos is the
// point in the control's client coordinates, (-1, -1) when a key asked; setting handled
// keeps every menu closed.
using TContextPopupEvent = std::function<void(TObject* sender, TPoint mousePos, bool& handled)>;

// What CM_HINTSHOW hands a control (by pointer in LParam) before its hint shows; the control
// may change any field: the text, the place (screen coordinates), the window class that
// shows it and the data that class gets (rich hints use both).
struct THintInfo {
    TControl* HintControl = nullptr;
    std::function<THintWindow*()> HintWindowClass;
    TPoint HintPos;
    int HintMaxWidth = 0;
    TColor HintColor = clInfoBk;
    TRect CursorRect; // in the control's coordinates; leaving it hides the hint
    TPoint CursorPos; // in the control's coordinates
    int ReshowTimeout = 0;
    int HideTimeout = 0;
    QString HintStr;
    void* HintData = nullptr;
};

// The size limits of a control (Constraints): each 0 means no limit. SetBounds applies them
// to every width and height it is given (a minimum wins over a smaller maximum); a change
// re-applies the control's current bounds at once, except while the control is loading.
class TSizeConstraints : public TPersistent {
    WL_CLASS(TSizeConstraints, TPersistent)
public:
    TSizeConstraints() = default;
    explicit TSizeConstraints(TControl* control) : FControl(control) {}

    int MinWidth() const { return FMinWidth; }
    void SetMinWidth(int value) { SetLimit(FMinWidth, value); }
    int MaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(int value) { SetLimit(FMaxWidth, value); }
    int MinHeight() const { return FMinHeight; }
    void SetMinHeight(int value) { SetLimit(FMinHeight, value); }
    int MaxHeight() const { return FMaxHeight; }
    void SetMaxHeight(int value) { SetLimit(FMaxHeight, value); }

    // The width and height these limits allow for the requested ones.
    int ConstrainWidth(int width) const { return Constrain(width, FMinWidth, FMaxWidth); }
    int ConstrainHeight(int height) const { return Constrain(height, FMinHeight, FMaxHeight); }

    // From another TSizeConstraints: the four limits.
    void Assign(const TPersistent* source) override;

private:
    static int Constrain(int value, int minimum, int maximum);
    void SetLimit(int& field, int value);
    void Changed();

    TControl* FControl = nullptr;
    int FMinWidth = 0;
    int FMaxWidth = 0;
    int FMinHeight = 0;
    int FMaxHeight = 0;
};

// ---------------------------------------------------------------------------------------
// TControl
// ---------------------------------------------------------------------------------------

class TControl : public QWidget, public TComponent {
    Q_OBJECT
    WL_CLASS(TControl, TComponent)
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;
    // Stops the toolkit's events and signals to the control (see the top of this header).
    void BeforeDestruction() override;

    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* parent);

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int value) { SetBounds(value, Top(), Width(), Height()); }
    void SetTop(int value) { SetBounds(Left(), value, Width(), Height()); }
    void SetWidth(int value) { SetBounds(Left(), Top(), value, Height()); }
    void SetHeight(int value) { SetBounds(Left(), Top(), Width(), value); }
    // Places the control; a window's Left and Top are its frame's, Width and Height its
    // client area's. Width and height go through Constraints first. The parent is told
    // afterwards (TWinControl::AlignControl).
    virtual void SetBounds(int left, int top, int width, int height);
    TSizeConstraints* Constraints() const { return FConstraints.get(); }
    void SetConstraints(const TSizeConstraints* value) { FConstraints->Assign(value); }
    // Sizes the control to its content; controls with an automatic size override it. The
    // base does nothing.
    virtual void AdjustSize() {}
    QRect BoundsRect() const { return QRect(Left(), Top(), Width(), Height()); }
    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }
    // (0, 0, ClientWidth, ClientHeight).
    virtual TRect ClientRect() const;
    TPoint ClientToScreen(TPoint point) const;
    TPoint ScreenToClient(TPoint point) const;

    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool value);
    // The control's own Enabled (a disabled parent does not change it).
    bool Enabled() const;
    virtual void SetEnabled(bool value);
    QString Caption() const { return FCaption; }
    virtual void SetCaption(const QString& value);
    QString Text() const { return FCaption; }
    void SetText(const QString& value) { SetCaption(value); }
    // Color (clBtnFace by default), Font and ShowHint follow the parent's while ParentColor,
    // ParentFont and ParentShowHint are true (the default; forms: false); setting one of
    // them clears its flag, setting the flag takes the parent's value again.
    TColor Color() const { return FColor; }
    virtual void SetColor(TColor value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);
    TFont* Font() const { return FFont.get(); }
    void SetFont(const TFont* value) { FFont->Assign(value); }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool value);
    // The hint text, "short|long" (GetShortHint, GetLongHint).
    QString Hint() const { return FHint; }
    void SetHint(const QString& value) { FHint = value; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool value);
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool value);
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor value);
    // The control's popup menu (a component of the menu classes; not owned).
    TComponent* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TComponent* value);
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign value);
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors value);

    // The action the control follows (see platform/gui/ActnList.h), not owned; nullptr
    // clears it, and so does freeing the action. Setting one makes the link of
    // GetActionLinkClass and calls ActionChange(action, the action is loading).
    TBasicAction* Action() const;
    void SetAction(TBasicAction* value);
    TControlActionLink* ActionLink() const { return FActionLink.get(); }
    virtual TControlActionLinkClass GetActionLinkClass() const;
    // Takes the action's values: Caption (unless CheckDefaults and the caption is set and
    // differs from Name), Enabled and Visible (unless CheckDefaults and the control's is
    // False), Hint, OnClick (the action's handler) and the three help values (each unless
    // CheckDefaults and the control's is set).
    virtual void ActionChange(TObject* Sender, bool CheckDefaults);
    // Offered an action that looks for a control to run it (the application's hint action,
    // THintService::SetHint); true when the control handled it. False by default.
    virtual bool ExecuteAction(TBasicAction* action);
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int value) { FHelpContext = value; }
    QString HelpKeyword() const { return FHelpKeyword; }
    void SetHelpKeyword(const QString& value) { FHelpKeyword = value; }
    THelpType HelpType() const { return FHelpType; }
    void SetHelpType(THelpType value) { FHelpType = value; }

    TControlStyle ControlStyle() const { return FControlStyle; }
    void SetControlStyle(TControlStyle value);
    TControlState ControlState() const { return FControlState; }
    void SetControlState(TControlState value) { FControlState = value; }

    // While true, mouse input goes to this control (Qt's implicit grab while a button is
    // down, an explicit grab otherwise); one control at a time (GetCaptureControl).
    bool MouseCapture() const;
    void SetMouseCapture(bool value);

    // Sends a message to the control's WndProc and returns its Result.
    qintptr Perform(unsigned msg, quintptr wparam, qintptr lparam);
    virtual void WndProc(TMessage& message);
    // Calls the handler of message.Msg.
    virtual void Dispatch(TMessage& message);
    virtual void DefaultHandler(TMessage& message);

    void Invalidate();
    // Paints now (QWidget::repaint()); while the control is painting, an Invalidate.
    void Repaint();
    void Refresh() { Repaint(); }
    bool Painting() const { return FPainting; }
    void BringToFront();
    void SendToBack();

    // A timer whose ticks come as WM_TIMER (WParam = id) to this control. Setting an id
    // again restarts it with the new interval; below UserTimerMinimum it runs at that.
    void SetTimer(unsigned id, int milliseconds);
    void KillTimer(unsigned id);
    bool TimerActive(unsigned id) const { return FTimers.count(id) != 0; }

    // Renders the parent's own painting of the area under this control (without its other
    // children) into dc, at the DC's origin: what a transparent control shows through. Where
    // the parent's last paint covered that area and the parent has not changed since, its back
    // buffer is copied instead of painting it again.
    void PaintParentBackground(HDC dc);

    // The back buffer of the last paint: the part of the control that can be seen, which is
    // the whole control unless its parents cut it (a tall label in a scroll box), and the
    // part a grab painted beyond it.
    const QImage& BackBuffer() const { return FBuffer; }
    // Where BackBuffer lies, in the control's coordinates.
    const QRect& BackBufferRect() const { return FBufferRect; }
    // The part of the control inside each of its parents up to its window: what a paint can
    // show, and so all the back buffer or a scratch canvas has to cover.
    QRect VisibleBounds() const;

    void SetName(const QString& name) override;
    void Loaded() override;

    // dmAutomatic: a left press starts a drag (BeginDrag(false)) instead of reaching the
    // control's mouse handlers; the drag begins once the pointer moved past the threshold.
    TDragMode DragMode() const { return FDragMode; }
    void SetDragMode(TDragMode value) { FDragMode = value; }
    // Starts dragging this control: at once, or once the pointer moved more than threshold
    // pixels along an axis from where it is now (-1: 5). Nothing while a drag runs.
    void BeginDrag(bool immediate, int threshold = -1);
    // True while this control's drag runs (waiting for the threshold included).
    bool Dragging() const;
    // Ends this control's drag: drop onto the control under the pointer when drop and that
    // control accepts, else cancel.
    void EndDrag(bool drop);

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TMouseWheelEvent OnMouseWheel;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TMouseWheelUpDownEvent OnMouseWheelUp;
    TNotifyEvent OnResize;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TStartDragEvent OnStartDrag;
    TEndDragEvent OnEndDrag;
    TContextPopupEvent OnContextPopup;

    // The steps of a drag: DragOver answers whether the control takes source here (false
    // without OnDragOver); DragDrop, DoStartDrag and DoEndDrag run their events.
    virtual bool DragOver(TObject* source, int x, int y, TDragState state);
    virtual void DragDrop(TObject* source, int x, int y);
    virtual void DoStartDrag(TDragObject*& dragObject);
    virtual void DoEndDrag(TObject* target, int x, int y);

    // The overridable steps of the event translation. Click runs OnClick, or the action's
    // Execute when OnClick is the action's own handler (or there is none).
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos);
    virtual bool DoMouseWheelDown(TShiftState shift, TPoint mousePos);
    virtual bool DoMouseWheelUp(TShiftState shift, TPoint mousePos);
    virtual void Resize();
    // Paints the control's face into dc (WM_PAINT's default); the base paints nothing.
    virtual void PaintWindow(HDC dc);
    // Runs OnContextPopup.
    virtual void DoContextPopup(TPoint mousePos, bool& handled);

    // Message handlers, each named after the message it handles (CM_MOUSEENTER -> CMMouseEnter);
    // see the top of this header.
    virtual void CMMouseEnter(TMessage& message);
    virtual void CMMouseLeave(TMessage& message);
    virtual void CMEnabledChanged(TMessage& message);
    virtual void CMVisibleChanged(TMessage& message);
    virtual void CMTextChanged(TMessage& message);
    virtual void CMColorChanged(TMessage& message);
    virtual void CMFontChanged(TMessage& message);
    virtual void CMParentColorChanged(TMessage& message);
    virtual void CMParentFontChanged(TMessage& message);
    virtual void CMShowHintChanged(TMessage& message);
    virtual void CMParentShowHintChanged(TMessage& message);
    virtual void CMCursorChanged(TMessage& message);
    virtual void CMHintShow(TMessage& message);
    virtual void CMFocusChanged(TMessage& message);
    virtual void CMDialogKey(TMessage& message);
    virtual void CMDialogChar(TMessage& message);
    virtual void CMWantSpecialKey(TMessage& message);
    virtual void CMSysColorChange(TMessage& message);
    virtual void CMCancelMode(TMessage& message);
    virtual void CMHitTest(TMessage& message);
    virtual void CMDesignHitTest(TMessage& message);
    virtual void CMButtonPressed(TMessage& message);
    virtual void CMStyleChanged(TMessage& message);
    virtual void CMMouseWheel(TMessage& message);
    virtual void WMPaint(TMessage& message);
    virtual void WMEraseBkgnd(TMessage& message);
    virtual void WMSize(TMessage& message);
    virtual void WMMove(TMessage& message);
    virtual void WMWindowPosChanged(TMessage& message);
    virtual void WMNCHitTest(TMessage& message);
    virtual void WMLButtonDown(TMessage& message);
    virtual void WMLButtonUp(TMessage& message);
    virtual void WMLButtonDblClk(TMessage& message);
    virtual void WMRButtonDown(TMessage& message);
    virtual void WMRButtonUp(TMessage& message);
    virtual void WMRButtonDblClk(TMessage& message);
    virtual void WMMButtonDown(TMessage& message);
    virtual void WMMButtonUp(TMessage& message);
    virtual void WMMButtonDblClk(TMessage& message);
    virtual void WMMouseMove(TMessage& message);
    virtual void WMMouseWheel(TMessage& message);
    // A context menu was asked for (WParam: the control asked first; LParam: the screen
    // point, -1 from a key). A disabled control hands it to its parent untouched; otherwise
    // OnContextPopup may handle it (Result 1); otherwise the PopupMenu,
    // when it is a TPopupMenu with AutoPopup, pops up at the point (from a key: at the
    // control's client origin) with the control as its PopupComponent (Result 1); otherwise
    // a text control (one that answers IEditMenuTarget and edits at the point) shows the
    // standard edit menu there (Result 1); otherwise the parent gets the same message, up to
    // the form, and its Result is this one's (0 when nothing took the request).
    virtual void WMContextMenu(TMessage& message);
    virtual void WMCancelMode(TMessage& message);
    virtual void WMCaptureChanged(TMessage& message);
    // A tick of the timer id (SetTimer).
    virtual void WMTimer(unsigned id);

protected:
    // Runs TranslateEvent through Application->GuardedCall.
    bool event(QEvent* event) override;
    // Turns a Qt event into the class library's messages; returns QWidget::event's answer
    // for the events it does not translate.
    virtual bool TranslateEvent(QEvent* event);
    void timerEvent(QTimerEvent* event) override;
    void SetVisibleFlag(bool value) { FVisible = value; }

    // Paints the back buffer and puts it on the widget (see the top of this header).
    void PaintHandler(const QRegion& region);
    // The messages that paint the buffer through dc: WM_PAINT here, WM_ERASEBKGND first for
    // windowed controls.
    virtual void PaintBuffer(HDC dc);
    // The parent's layout should run again (bounds, visibility or alignment changed).
    void RequestAlign();
    // Keeps the current bounds as the place anchors measure from.
    void UpdateAnchorRules();
    // Moves and sizes the control for its anchors in a parent of the given client size.
    void AnchorTo(QSize parentSize);
    // Sends WM_SIZE when the size differs from the one last sent.
    void NotifySize();
    void DoMouseDown(const TMessage& message, TMouseButton button, TShiftState shift);
    void DoMouseUp(const TMessage& message, TMouseButton button);
    void Notification(TComponent* component, TOperation operation) override;

    std::unique_ptr<TFont> FFont;

private:
    friend class TWinControl;
    void FontChanged();
    bool TranslateMouseEvent(QEvent* event);
    // Cuts the signals of the control's own Qt objects to it and its event filters on them;
    // runs once.
    void StopToolkitEvents();
    // The focus, when this control or a child of it has it, goes to the form (SetEnabled runs
    // it before the control is disabled, so the toolkit hands it to no other control).
    void LeaveFocusToForm();

    TWinControl* FParent = nullptr;
    bool FToolkitEventsStopped = false;
    bool FVisible = true;
    QString FCaption;
    TColor FColor = clBtnFace;
    bool FParentColor = true;
    bool FParentFont = true;
    bool FUpdatingFromParent = false;
    QString FHint;
    bool FShowHint = false;
    bool FParentShowHint = true;
    TCursor FCursor = crDefault;
    TComponent* FPopupMenu = nullptr;
    TAlign FAlign = alNone;
    TAnchors FAnchors = AnchorBit(akLeft) | AnchorBit(akTop);
    QRect FAnchorOrigin;       // bounds the anchors measure from
    QSize FAnchorParentOrigin; // the parent's client size then
    bool FAnchoring = false;
    TControlStyle FControlStyle = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks | csGestures;
    TControlState FControlState = 0;
    bool FPainting = false;
    QImage FBuffer;
    QRect FBufferRect; // the part of the control FBuffer covers
    // Where FBuffer holds the current face: the region of the last paint, cleared when the
    // control is invalidated, moved or resized.
    QRegion FBufferFresh;
    std::map<unsigned, int> FTimers; // id -> Qt timer id
    int FWheelAccumulator = 0;
    QSize FNotifiedSize{0, 0};
    std::unique_ptr<TSizeConstraints> FConstraints;
    std::unique_ptr<TControlActionLink> FActionLink;
    int FHelpContext = 0;
    QString FHelpKeyword;
    THelpType FHelpType = htContext;
    TDragMode FDragMode = dmManual;
};

// ---------------------------------------------------------------------------------------
// TWinControl
// ---------------------------------------------------------------------------------------

class TWinControl : public TControl {
    Q_OBJECT
    WL_CLASS(TWinControl, TControl)
public:
    explicit TWinControl(TComponent* owner);
    // Frees its child controls first (last inserted first), as the class library does.
    ~TWinControl() override;

    // Child controls in insertion order.
    int ControlCount() const { return int(FControls.size()); }
    TControl* Controls(int index) const { return FControls.at(size_t(index)); }
    bool ContainsControl(const TControl* control) const;

    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool value);
    // The position among the parent's windowed children in Tab order (-1 without a parent).
    int TabOrder() const;
    void SetTabOrder(int value);
    // The windowed children in Tab order.
    const std::vector<TWinControl*>& TabList() const { return FTabList; }
    // This control's descendants in Tab order (depth first).
    void GetTabOrderList(std::vector<TWinControl*>& list) const;
    // The next (or previous) focusable descendant after current in Tab order, wrapping;
    // checkTabStop keeps only controls with TabStop. nullptr when there is none.
    TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent) const;
    // Focuses FindNextControl's result.
    void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);

    bool CanFocus() const;
    bool Focused() const { return hasFocus(); }
    virtual void SetFocus();

    // Sends message to every child control until one sets a non-zero Result.
    void Broadcast(TMessage& message);
    // Sends msg to every child control.
    void NotifyControls(unsigned msg);
    // Lays out the aligned children now.
    void Realign();
    // Told when the bounds, visibility or alignment of control (a child) changed. The base
    // lays out the children again only for an aligned control; a container that places
    // every child itself overrides it and calls AlignChildren(control).
    virtual void AlignControl(TControl* control);
    void DisableAlign() { ++FAlignDisabled; }
    void EnableAlign();

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;

    virtual void KeyDown(WORD& key, TShiftState shift);
    virtual void KeyPress(QChar& key);
    virtual void KeyUp(WORD& key, TShiftState shift);
    virtual void DoEnter();
    virtual void DoExit();
    // The area aligned children share (the client rectangle by default).
    virtual void AdjustClientRect(TRect& rect);
    virtual void AlignControls(TControl* control, TRect& rect);

    void CMEnabledChanged(TMessage& message) override;
    void CMColorChanged(TMessage& message) override;
    void CMFontChanged(TMessage& message) override;
    void CMShowHintChanged(TMessage& message) override;
    void CMFocusChanged(TMessage& message) override;
    void CMDialogKey(TMessage& message) override;
    void CMDialogChar(TMessage& message) override;
    void CMSysColorChange(TMessage& message) override;
    virtual void CMEnter(TMessage& message);
    virtual void CMExit(TMessage& message);
    virtual void CMChildKey(TMessage& message);
    virtual void CMControlChange(TMessage& message);
    virtual void CMControlListChange(TMessage& message);
    virtual void CNKeyDown(TMessage& message);
    virtual void CNKeyUp(TMessage& message);
    virtual void CNChar(TMessage& message);
    virtual void CNSysKeyDown(TMessage& message);
    virtual void CNSysChar(TMessage& message);
    virtual void WMKeyDown(TMessage& message);
    virtual void WMKeyUp(TMessage& message);
    virtual void WMChar(TMessage& message);
    virtual void WMSysKeyDown(TMessage& message);
    virtual void WMSysKeyUp(TMessage& message);
    virtual void WMSysChar(TMessage& message);
    virtual void WMSetFocus(TMessage& message);
    virtual void WMKillFocus(TMessage& message);
    virtual void WMGetDlgCode(TMessage& message);
    void WMEraseBkgnd(TMessage& message) override;
    void WMSize(TMessage& message) override;
    void Dispatch(TMessage& message) override;

protected:
    bool TranslateEvent(QEvent* event) override;
    void PaintBuffer(HDC dc) override;
    // AdjustClientRect, then AlignControls(control, rect); nothing while alignment is
    // disabled or already running.
    void AlignChildren(TControl* control);

private:
    friend class TControl;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    void TranslateKeyPress(QKeyEvent* event);
    void TranslateKeyRelease(QKeyEvent* event);
    bool DoKeyDown(TMessage& message);
    bool DoKeyPress(TMessage& message);
    bool DoKeyUp(TMessage& message);

    std::vector<TControl*> FControls;
    std::vector<TWinControl*> FTabList;
    bool FTabStop = false;
    int FAlignDisabled = 0;
    bool FAligning = false;
};

// The control that has the mouse captured, or nullptr.
TControl* GetCaptureControl();

// Whether widget takes the user's keys, mouse buttons, wheel and context requests: false
// while it, or a parent of it, is disabled.
bool TakesUserInput(const QWidget* widget);
// The user's input that a disabled control does not take: keys, mouse buttons, the wheel and
// context requests.
bool IsUserInputEvent(const QEvent* event);

// Whether a key asks for a context menu: the menu key without Ctrl and Alt, and Shift+F10.
bool IsContextMenuKey(int key, TShiftState shift);
// A context menu key (IsContextMenuKey) asks control for its context menu (WM_CONTEXTMENU
// from a key). True when that opened a menu, a handler took the request or the control went
// meanwhile: the key is used up. False for any other key.
bool SendContextMenuKey(TControl* control, int key, TShiftState shift);

// Queues a message for control: it reaches the control's Perform later on the UI thread,
// after the calls and messages queued before it, as the class library's PostMessage to a
// window does. A key message (WM_KEYDOWN, WM_KEYUP, WM_CHAR and their WM_SYS forms) to a
// windowed control arrives as the message loop hands keys over: first as its CN_ form, and
// only when that leaves Result 0 as itself, so a posted Escape or Enter reaches the form's
// dialog keys (a Cancel or default button) as a typed one does. When the control is
// destroyed before the message arrives (or the program shuts down first) the message is
// dropped, so a message carries no payload its receiver must free. False, and nothing
// queued, for a null control. UI thread only.
bool PostMessage(TControl* control, unsigned msg, quintptr wparam, qintptr lparam);

// The Qt font (face, pixel height, styles) and colour of a class-library font and colour,
// for the controls that wrap Qt widgets.
QFont QtFontOf(const TFont* font);
QColor QtColorOf(TColor color);

// The hint texts: a Hint "short|long" shows its short part in hint windows and its long
// part in status lines; without "|" both are the whole text.
QString GetShortHint(const QString& hint);
QString GetLongHint(const QString& hint);
// The Hint of control, or of its nearest parent that has one.
QString GetHint(const TControl* control);

// The topmost parent of control, when it is a form (a TWinControl with no parent); the
// control itself for a parentless windowed control; nullptr otherwise.
TWinControl* GetParentForm(TControl* control);

// ---------------------------------------------------------------------------------------
// Custom and graphic controls
// ---------------------------------------------------------------------------------------

// A canvas over a control's back buffer: during a paint, the paint's DC; otherwise a DC over
// the buffer (measuring works; what is drawn then is replaced by the next paint).
class TControlCanvas : public TCanvas {
    WL_CLASS(TControlCanvas, TCanvas)
public:
    explicit TControlCanvas(TControl* control) : FControl(control) {}
    ~TControlCanvas() override;
    TControl* Control() const { return FControl; }
    // The paint's DC (nullptr ends the paint).
    void SetPaintHandle(HDC dc);
    void FreeHandle();

protected:
    void CreateHandle() override;

private:
    TControl* FControl;
    HDC FOwnHandle = nullptr;
    QImage FMeasuring;
};

// A windowed control that paints itself on its Canvas.
class TCustomControl : public TWinControl {
    Q_OBJECT
    WL_CLASS(TCustomControl, TWinControl)
public:
    explicit TCustomControl(TComponent* owner);
    ~TCustomControl() override;
    TCanvas* Canvas() const { return FCanvas.get(); }
    // Paints the control's face on Canvas (the base paints nothing).
    virtual void Paint() {}
    void PaintWindow(HDC dc) override;

private:
    std::unique_ptr<TControlCanvas> FCanvas;
};

// A control without keyboard focus that paints itself on its Canvas; transparent where it
// paints nothing.
class TGraphicControl : public TControl {
    Q_OBJECT
    WL_CLASS(TGraphicControl, TControl)
public:
    explicit TGraphicControl(TComponent* owner);
    ~TGraphicControl() override;
    TCanvas* Canvas() const { return FCanvas.get(); }
    virtual void Paint() {}
    void PaintWindow(HDC dc) override;

private:
    std::unique_ptr<TControlCanvas> FCanvas;
};

// ---------------------------------------------------------------------------------------
// Hint window
// ---------------------------------------------------------------------------------------

// The window that shows a hint: a frameless tool window painted in the hint colour with the
// text word-wrapped. Rich hints derive from it and paint their own face; the hint service
// makes the window through THintInfo::HintWindowClass.
class THintWindow : public TCustomControl {
    Q_OBJECT
    WL_CLASS(THintWindow, TCustomControl)
public:
    explicit THintWindow(TComponent* owner);

    // The size the hint needs, as a rectangle at (0, 0); data is THintInfo::HintData.
    virtual TRect CalcHintRect(int maxWidth, const QString& hint, void* data);
    // Shows the hint in rect (screen coordinates).
    virtual void ActivateHint(const TRect& rect, const QString& hint);
    virtual void ActivateHintData(const TRect& rect, const QString& hint, void* data);
    // Hides the window.
    virtual void ReleaseHandle();
    void Paint() override;
};

using THintWindowClass = std::function<THintWindow*()>;

// Registers the control classes with the property registry (TControl publishes Left, Top,
// Width, Height, Constraints, Cursor and Hint; the classes below add none of their own).
void RegisterPlatformGuiClasses();
