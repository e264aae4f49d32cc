// The program's name and version text, as shown in the log banner and compared at start-up.
#pragma once

namespace mainwindow {

inline constexpr char kApplicationTitle[] = "Quillvane";
inline constexpr char kProgramVersion[] = "0.1.0";

}  // namespace mainwindow
