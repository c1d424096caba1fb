#pragma once
// What a control that draws a form's caption itself needs of the form's frame (a ribbon's
// caption bar, the quick access toolbar's application button, a status bar's size grip): the
// system menu, and a move or an edge resize of the form.
//
// The system menu holds Restore, Move, Size, Minimize, Maximize and Close, enabled by the
// window state and BorderIcons as the Windows system menu is: a normal sizeable form enables
// all but Restore; a maximized one only Restore, Minimize and Close; a minimized one Restore,
// Maximize and Close. Without biMaximize there is no Maximize, without biMinimize no
// Minimize (a dialog or tool-window frame has neither), a form of fixed size (bsNone,
// bsSingle, bsDialog, bsToolWindow) no Size. Without biSystemMenu there is no system menu.
//
// Moving and resizing go to the window manager (QWindow::startSystemMove and
// startSystemResize) when it takes them, else the form follows the pointer under a grab until
// the button is released. Started from the menu (no button held) the form follows the
// pointer itself until a click (a window manager moves nothing without a held button); Esc
// puts the form back where it was, Enter ends there. A resize from the menu takes the
// bottom-right corner, the pointer put on it.
//
// Error model: nothing here raises; a form without a window does nothing.
// Thread-safety: UI thread only.
#include "platform/gui/Forms.h"

#include <optional>
#include <vector>

// The system commands (WM_SYSCOMMAND's WParam, low four bits masked off).
inline constexpr unsigned SC_SIZE = 0xF000;
inline constexpr unsigned SC_MOVE = 0xF010;
inline constexpr unsigned SC_MINIMIZE = 0xF020;
inline constexpr unsigned SC_MAXIMIZE = 0xF030;
inline constexpr unsigned SC_CLOSE = 0xF060;
inline constexpr unsigned SC_RESTORE = 0xF120;

// The frame's answers to WM_NCHITTEST beyond HTCLIENT: the sizing bands and corners.
inline constexpr int HTLEFT = 10;
inline constexpr int HTRIGHT = 11;
inline constexpr int HTTOP = 12;
inline constexpr int HTTOPLEFT = 13;
inline constexpr int HTTOPRIGHT = 14;
inline constexpr int HTBOTTOM = 15;
inline constexpr int HTBOTTOMLEFT = 16;
inline constexpr int HTBOTTOMRIGHT = 17;
// The edges a sizing answer moves (none for any other answer) and the cursor shown over its
// band (crDefault for any other answer).
Qt::Edges SizingEdges(int HitTest);
TCursor SizingCursor(int HitTest);

// Sent to a form when a move or resize that followed the pointer under our own grab ends
// (WParam 0 after a move, 1 after a resize; LParam the pointer's screen position as a mouse
// message carries it). A move or resize the window manager ran sends nothing.
inline constexpr unsigned WM_EXITSIZEMOVE = 0x0232;

// Which entries of Form's system menu are enabled.
struct TSystemMenuState {
    bool Restore = false;
    bool Move = false;
    bool Size = false;
    bool Minimize = false;
    bool Maximize = false;
    bool Close = false;
};
TSystemMenuState SystemMenuState(const TCustomForm* Form);

// One entry of the system menu as shown: its command and whether it is enabled.
struct TSystemMenuEntry {
    unsigned Command = 0;
    bool Enabled = false;
};
// The entries Form's system menu shows, in order (empty without biSystemMenu or a form).
std::vector<TSystemMenuEntry> SystemMenuEntries(const TCustomForm* Form);

// Shows Form's system menu at ScreenPoint and returns the chosen command (0 for none).
unsigned TrackSystemMenu(TCustomForm* Form, TPoint ScreenPoint);
// Carries out a system command as the form's WM_SYSCOMMAND would (SC_MOVE and SC_SIZE from
// the menu follow the pointer until a click; SC_MOVE with low bits set ($F012: a caption
// drag) and SC_SIZE + 1..8 (the WMSZ_ edges) start with the button held). A disabled or
// unknown command does nothing.
void PerformSystemCommand(TCustomForm* Form, unsigned Command);
// A move or an edge resize with the left button held (FromMenu: none held). A move or resize
// already following the pointer ends first. A held move that starts once the pointer left
// the press point counts from PressedAt (screen), so the form follows the whole drag when it
// follows the pointer itself (a window manager's move counts from where it starts).
void StartFormMove(TCustomForm* Form, bool FromMenu, std::optional<QPoint> PressedAt = std::nullopt);
void StartFormResize(TCustomForm* Form, Qt::Edges Edges, bool FromMenu);
// The form following the pointer now (nullptr when none): what a test drives with mouse
// events (sent to QWidget::mouseGrabber(), global positions) and checks.
TCustomForm* FormFollowingPointer();
// Called when Form's destruction begins: a move or resize following the pointer with it ends
// there, its grabs released, without telling the form.
void EndFormFollowingOf(const TCustomForm* Form);
