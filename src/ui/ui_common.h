// Helpers shared by the windows: the fonts of the layouts, colours of the
// list markers, key sending, and the placing of secondary windows
// relative to the main window.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <string>
#include <string_view>

class QWidget;

namespace tavo::ui {

// The application title, also the main window's caption.
inline constexpr const char* kAppTitle = "TAVO for Windows 暫定版";

// Family names used by the layouts. They do not exist on Linux; the font
// substitution installed by InstallFontSubstitutes maps the proportional
// one to IPAPGothic and the fixed-pitch one to IPAGothic (fonts-ipafont),
// so that fixed-pitch columns still line up.
inline constexpr const char* kProportionalFamily = "ＭＳ Ｐゴシック";
inline constexpr const char* kFixedFamily = "ＭＳ ゴシック";

void InstallFontSubstitutes();
// 14-pixel control font ("ＭＳ Ｐゴシック") and list font ("ＭＳ ゴシック").
QFont ControlFont(int pixelSize = 14);
QFont FixedFont(int pixelSize = 14);

QString Q(std::string_view utf8);
std::string U(const QString& text);

// The colour that a "\digit" marker selects (1 blue, 2 green, 3 teal, 4 red,
// 5 purple, 6 olive); black for any other digit.
QColor MarkerColour(char digit);

// Queues a key press (and its release) for whichever control has the focus
// when the event loop next runs, as if the user had pressed it; the caller's
// handler returns first. `text` is the character the key types, if any.
void SendKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {});

// The main window that secondary windows are placed against.
void SetPlacementAnchor(QWidget* mainWindow);
QWidget* PlacementAnchor();
// A secondary window is shown at the main window's position plus its
// offset and remembers its offset when hidden (offsets are those of the
// settings file, CurrentWindowPositions()).
void PlaceWindow(QWidget* window, int top, int left);
void RememberWindowOffset(const QWidget* window, int& top, int& left);

}  // namespace tavo::ui

namespace tavo::ui {
// A Yes/No message box without icon; true for Yes.
bool AskYesNoBox(QWidget* parent, const QString& caption, const QString& text);
}  // namespace tavo::ui
