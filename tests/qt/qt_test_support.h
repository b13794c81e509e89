#pragma once

#include <QFont>
#include <QList>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>

#include "qt/main_window.h"
#include "scripted_dialogs.h"
#include "scripted_seam.h"

class QUrl;
class QWidget;

namespace kestrel::testing {

// A main window whose dialogs are scripted; it keeps what it remembers in `settings` (none: in
// memory).
struct ScriptedWindow {
  explicit ScriptedWindow(std::unique_ptr<front::SettingsStore> settings = nullptr)
      : owned(std::make_unique<ScriptedDialogs>(script)),
        dialogs(*owned),
        window(std::move(owned), std::move(settings)) {}
  ScriptedSeam script;
  std::unique_ptr<ScriptedDialogs> owned;  // handed to the window
  ScriptedDialogs& dialogs;
  qt::MainWindow window;
};

// The application font for one test; the previous one comes back at the end.
class AppFont {
 public:
  explicit AppFont(const QFont& font);
  ~AppFont();

 private:
  QFont previous_;
};

// The rectangle in pixels of a rectangle in twips at a layout scale.
QRect PixelsOf(const QRect& twips, double scale);

// Runs `steps` on the modal window once one is open (from inside its event loop). A modal
// window still open after the steps fails the test and is closed.
void WhenModal(std::function<void(QWidget* modal)> steps);

// Drags `urls` onto a window from a file manager and drops them; false when the window does
// not take them.
bool DropUrls(QWidget& window, const QList<QUrl>& urls);

// Whether the text of a control is drawn whole in the room it gives within the client area:
// labels and their given texts, option buttons, wrapped button captions.
// Buttons keep at least 4 pixels between their caption and each edge.
bool TextShownWhole(const QWidget& control, const QString& text);

// Whether a window is wide enough for its whole title in a title bar as X11 window managers
// draw it for any window: the title in the bold application font, 4 pixels at each end, 16
// for the icon and 16 for each of three buttons.
bool TitleShownWhole(const QWidget& window);

}  // namespace kestrel::testing
