# Compiles small probe files with the very command that compiles a core
# source file: the probes that reach for widgets, printers, QCustomPlot or a
# window or chart header must fail, the control probe (core, painting and
# PDF headers) must compile. Run as: cmake -DCOMPILE_COMMANDS=...
# -DCORE_SOURCE=... -DWORK_DIR=... -P CoreIncludeProbes.cmake
cmake_minimum_required(VERSION 3.21)
file(READ ${COMPILE_COMMANDS} json)
string(JSON count LENGTH "${json}")
math(EXPR last "${count} - 1")
set(command "")
foreach(i RANGE ${last})
  string(JSON file GET "${json}" ${i} file)
  if(file STREQUAL CORE_SOURCE)
    string(JSON command GET "${json}" ${i} command)
    string(JSON directory GET "${json}" ${i} directory)
    break()
  endif()
endforeach()
if(command STREQUAL "")
  message(FATAL_ERROR "No compile command for ${CORE_SOURCE} in ${COMPILE_COMMANDS}")
endif()
separate_arguments(arguments UNIX_COMMAND "${command}")

file(MAKE_DIRECTORY ${WORK_DIR})
set(failures 0)
# probe name | expected outcome | included header
set(probes
  "control|compiles|#include \"core/DataModule.h\"\n#include <QPainter>\n#include <QPdfWriter>"
  "probe_is_compiled|fails|#error the probe itself is compiled"
  "widget|fails|#include <QWidget>"
  "widget_module_path|fails|#include <QtWidgets/QWidget>"
  "message_box|fails|#include <QtWidgets/QMessageBox>"
  "printer|fails|#include <QPrinter>"
  "printer_module_path|fails|#include <QtPrintSupport/QPrinter>"
  "qcustomplot|fails|#include <qcustomplot.h>"
  "window|fails|#include \"ui/core/UF_MAIN.h\""
  "chart|fails|#include \"charts/AnalysisCharts.h\"")
foreach(probe ${probes})
  string(REPLACE "|" ";" parts "${probe}")
  list(GET parts 0 name)
  list(GET parts 1 expected)
  list(GET parts 2 include)
  set(source ${WORK_DIR}/${name}.cpp)
  string(REPLACE "\\n" "\n" include "${include}")
  file(WRITE ${source} "${include}\nint probe_${name}() { return 0; }\n")
  set(probe_arguments "")
  set(next "")
  foreach(arg ${arguments})
    if(next STREQUAL "source")
      set(arg ${source})
    elseif(next STREQUAL "object")
      set(arg ${WORK_DIR}/${name}.o)
    endif()
    set(next "")
    if(arg STREQUAL "-c")
      set(next "source")
    elseif(arg STREQUAL "-o")
      set(next "object")
    endif()
    list(APPEND probe_arguments "${arg}")
  endforeach()
  execute_process(COMMAND ${probe_arguments} WORKING_DIRECTORY ${directory}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result EQUAL 0)
    set(outcome compiles)
  else()
    set(outcome fails)
  endif()
  string(REGEX MATCH "[^\n]*error:[^\n]*" reason "${output}")
  if(outcome STREQUAL expected)
    message(STATUS "${name}: ${outcome}, as it must. ${reason}")
  else()
    message(SEND_ERROR "${name}: ${outcome}, but must ${expected}:\n${include}\n${output}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} probe(s) wrong")
endif()
