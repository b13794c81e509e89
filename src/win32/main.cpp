#include <objbase.h>
#include <windows.h>

#include "win32/main_window.h"
#include "win32/registry_store.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
  // The folder browser and the file dialogs use COM on this thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  int code = 0;
  {
    kestrel::win32::MainWindow::Options options;
    options.settings = std::make_unique<kestrel::win32::RegistryStore>();
    kestrel::win32::MainWindow window(std::move(options));
    ShowWindow(window.hwnd(), show);
    code = window.RunMessageLoop();
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return code;
}
