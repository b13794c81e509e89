#pragma once

#include <windows.h>

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "win32/forms.h"
#include "win32/layout.h"

namespace kestrel::win32 {

// The texts a control must show whole: its caption unless the form gives others (the longest
// texts a status label is given).
using SampleTexts = std::function<std::vector<std::string_view>(const FormControl&)>;

// The child windows of one form: created in its focus order, each with the control id
// firstId + its index, placed at its twips rectangle.
class FormControls {
 public:
  void Create(const Form& form, HWND parent, int firstId);

  const Form& form() const { return *form_; }
  HWND Find(std::string_view name) const;
  // The control of a command id, or null.
  const FormControl* ControlOfId(int id) const;
  int IdOf(std::string_view name) const;
  // The first button of the focus order, which has the focus when the form opens.
  HWND FirstFocus() const;

  void Place(const Metrics& metrics) const;
  SIZE ClientSize(const Metrics& metrics) const;

 private:
  const Form* form_ = nullptr;
  int firstId_ = 0;
  std::vector<HWND> windows_;
};

SIZE ClientSize(const Form& form, const Metrics& metrics);
// Whether every text of every control of `form` is drawn whole, within the client area, at
// `metrics` in the font that `measure` holds.
bool FormFits(const Form& form, const TextMeasure& measure, const Metrics& metrics,
              const SampleTexts& samples);

// The class of Line1: a one-pixel vertical line drawn by inverting the dialog colour beneath.
inline constexpr wchar_t kLineClass[] = L"KestrelLine";

}  // namespace kestrel::win32
