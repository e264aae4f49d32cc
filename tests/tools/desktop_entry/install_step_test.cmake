# The install step into a temporary staging folder (DESTDIR) under the prefix /usr: the program
# in its own folder with its dictionary and sounds, reached from bin/ through a link; the console
# tool in bin/, and running; the desktop entry valid and naming the installed program and icon;
# the install manifest listing every file, the link included, with a staging folder and without.
# Run as: cmake -DQVN_BUILD_DIR=<build tree> [-DQVN_DESKTOP_FILE_VALIDATE=<program>]
#               [-DQVN_WITH_DICTIONARY=ON] -P install_step_test.cmake

string(RANDOM LENGTH 12 suffix)
set(tmp "$ENV{TMPDIR}")
if(tmp STREQUAL "")
  set(tmp "/tmp")
endif()
set(stage "${tmp}/qvn_install_step_${suffix}")
set(prefix "/usr")
set(root "${stage}${prefix}")
set(failures "")

# Conditions on paths and numbers; texts go through expect_text.
macro(expect condition)
  if(NOT (${ARGV}))
    string(APPEND failures "\n  expected: ${ARGV}")
  endif()
endmacro()

macro(expect_text what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    string(APPEND failures "\n  ${what}: '${actual}', expected '${expected}'")
  endif()
endmacro()

execute_process(COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${stage}"
                        "${CMAKE_COMMAND}" --install "${QVN_BUILD_DIR}" --prefix "${prefix}"
                RESULT_VARIABLE install_result OUTPUT_VARIABLE install_output
                ERROR_VARIABLE install_output)
if(NOT install_result EQUAL 0)
  file(REMOVE_RECURSE "${stage}")
  message(FATAL_ERROR "cmake --install failed (${install_result}):\n${install_output}")
endif()

# The program's folder and what the program finds beside its file.
set(program_dir "${root}/lib/quillvane")
expect(EXISTS "${program_dir}/quillvane" AND NOT IS_SYMLINK "${program_dir}/quillvane")
expect(EXISTS "${program_dir}/Sounds/BLURBSND.WAV")
expect(EXISTS "${program_dir}/Sounds/UTILITYSND.WAV")
if(QVN_WITH_DICTIONARY)
  expect(EXISTS "${program_dir}/Dictionaries/American.adm")
endif()

# bin/quillvane is a relative link, so it holds wherever the staging folder is unpacked.
expect(IS_SYMLINK "${root}/bin/quillvane")
file(READ_SYMLINK "${root}/bin/quillvane" link_target)
expect_text("the link bin/quillvane" "${link_target}" "../lib/quillvane/quillvane")
file(REAL_PATH "${root}/bin/quillvane" resolved)
file(REAL_PATH "${program_dir}/quillvane" program_real)
expect_text("bin/quillvane resolved" "${resolved}" "${program_real}")

# The manifest cmake writes into the build tree names every file put down, the link included,
# each where it is installed (without the staging folder).
set(manifest "${QVN_BUILD_DIR}/install_manifest.txt")
expect(EXISTS "${manifest}")
if(EXISTS "${manifest}")
  file(STRINGS "${manifest}" manifest_lines)
  foreach(wanted IN ITEMS "${prefix}/bin/quillvane" "${prefix}/lib/quillvane/quillvane" "${prefix}/bin/qvn_sampletool")
    list(FIND manifest_lines "${wanted}" at)
    if(at EQUAL -1)
      string(APPEND failures "\n  the install manifest does not list '${wanted}'")
    endif()
  endforeach()
endif()

# Into a prefix of its own (no staging folder), the manifest names the link there too.
set(own_prefix "${tmp}/qvn_install_prefix_${suffix}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=DESTDIR
                        "${CMAKE_COMMAND}" --install "${QVN_BUILD_DIR}" --prefix "${own_prefix}"
                RESULT_VARIABLE own_result OUTPUT_QUIET ERROR_VARIABLE own_output)
expect_text("cmake --install --prefix ${own_prefix}" "${own_result}" "0")
expect(IS_SYMLINK "${own_prefix}/bin/quillvane")
if(EXISTS "${manifest}")
  file(STRINGS "${manifest}" manifest_lines)
  foreach(wanted IN ITEMS "${own_prefix}/bin/quillvane" "${own_prefix}/lib/quillvane/quillvane")
    list(FIND manifest_lines "${wanted}" at)
    if(at EQUAL -1)
      string(APPEND failures "\n  the install manifest does not list '${wanted}'")
    endif()
  endforeach()
endif()
file(REMOVE_RECURSE "${own_prefix}")

# The console tool runs from where it is installed (execute_process reads its CR LF as LF).
execute_process(COMMAND "${root}/bin/qvn_sampletool" RESULT_VARIABLE tool_result
                OUTPUT_VARIABLE tool_output)
expect(tool_result EQUAL 0)
expect_text("the console tool's output" "${tool_output}" "1. HELLO THERE\n2. BYT\n")

# The desktop entry and its icon.
set(entry "${root}/share/applications/Quillvane.desktop")
set(icon "${root}/share/icons/hicolor/scalable/apps/quillvane.svg")
expect(EXISTS "${entry}")
expect(EXISTS "${icon}")
if(EXISTS "${entry}")
  file(STRINGS "${entry}" lines)
  foreach(wanted IN ITEMS "[Desktop Entry]" "Type=Application" "Name=Quillvane" "Exec=quillvane"
                          "Icon=quillvane" "Terminal=false" "Categories=Utility;")
    list(FIND lines "${wanted}" at)
    if(at EQUAL -1)
      string(APPEND failures "\n  the desktop entry lacks the line '${wanted}'")
    endif()
  endforeach()
  if(QVN_DESKTOP_FILE_VALIDATE)
    execute_process(COMMAND "${QVN_DESKTOP_FILE_VALIDATE}" "${entry}"
                    RESULT_VARIABLE validate_result OUTPUT_VARIABLE validate_output
                    ERROR_VARIABLE validate_output)
    if(NOT validate_result EQUAL 0 OR validate_output MATCHES "error:")
      string(APPEND failures "\n  desktop-file-validate: ${validate_output}")
    endif()
  endif()
endif()
if(EXISTS "${icon}")
  file(READ "${icon}" icon_text)
  if(NOT icon_text MATCHES "<svg[^>]*viewBox=\"0 0 128 128\"")
    string(APPEND failures "\n  the icon is no square SVG picture")
  endif()
endif()

file(REMOVE_RECURSE "${stage}")
if(failures)
  message(FATAL_ERROR "The install step left a wrong tree:${failures}")
endif()
message(STATUS "The install step put every file in place")
