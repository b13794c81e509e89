#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kestrel::front {

// The ellipsis that stands for what an elided text leaves out.
inline constexpr std::string_view kEllipsis = "…";

// `text` (UTF-8) shortened in the middle until `fits` accepts it, as a label too narrow for a
// long path shows it: the file name (everything after the last "/" or "\") stays whole with the
// separator before it, and as much of the start and of the rest of the end as fit, cut at
// whole characters, with kEllipsis between them. A text that fits is given back as it is; when
// not even the ellipsis and the file name fit, the name itself is cut in its middle.
std::string ElideInTheMiddle(std::string_view text,
                             const std::function<bool(std::string_view)>& fits);

}  // namespace kestrel::front
