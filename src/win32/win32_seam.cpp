#include "win32/win32_seam.h"

#include "win32/model_dialog.h"
#include "win32/win32_text.h"

namespace kestrel::win32 {

void Win32Seam::SetLabel(HWND label, std::string_view text) {
  SetWindowTextW(label, Widen(text).c_str());
  UpdateWindow(label);
}

void Win32Seam::ShowModelDialog(AppContext&) {
  if (host_) host_->ShowModal();
}

}  // namespace kestrel::win32
