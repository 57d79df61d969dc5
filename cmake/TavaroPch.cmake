# Shared precompiled headers. Every unit parsed the same Qt and standard headers before its own code; now
# they are compiled once into a header image that each unit loads instead. GCC takes an image only from a
# unit with the same optimisation and debug settings, so there are three, each built once by a small
# carrier library and reused by every target of its kind (REUSE_FROM):
#   tavaro_pch_lib        the libraries and programs (optimised, with debug information unless
#                         TAVARO_DEBUG_INFO is off; the bench programs, without it, load it too)
#   tavaro_pch_test       the test programs and the test support libraries (unoptimised, no debug
#                         information), with Qt Test
#   tavaro_pch_testgroup  the same with support/TestGroup.h, which the test groups' sources need first
# The headers are the ones most units include; a header few units use stays out, since every unit
# pays for loading the whole image (an image of all of QtCore, QtGui and QtWidgets, 370 MB, made the
# build slower than no image at all). Only Qt's and the standard library's headers are in it, so that
# editing a project header rebuilds only the units that include it.
# A source still includes what it uses: -DTAVARO_PCH=OFF builds without the images, as a check.
option(TAVARO_PCH "Build with the shared precompiled headers" ON)

set(TAVARO_PCH_HEADERS
  <algorithm> <functional> <memory> <optional> <utility> <vector>
  <QByteArray> <QCoreApplication> <QDate> <QDateTime> <QDir> <QEvent> <QFile> <QFileInfo> <QHash> <QList>
  <QMap> <QObject> <QPointer> <QRegularExpression> <QSet> <QString> <QStringList> <QTimer> <QVariant>
  <QKeyEvent> <QPainter>
  <QAbstractButton> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QGridLayout> <QHBoxLayout>
  <QHeaderView> <QLabel> <QLineEdit> <QMdiArea> <QMdiSubWindow> <QPushButton> <QTabWidget> <QTableView>
  <QTreeWidget> <QVBoxLayout> <QWidget>)
set(TAVARO_PCH_TEST_HEADERS <QSignalSpy> <QTemporaryDir> <QTest>)

# Qt Test gives every program its own build and source folders as definitions (QT_TESTCASE_BUILDDIR and
# QT_TESTCASE_SOURCEDIR, read only by QFINDTESTDATA, which no test uses). qtest.h tests them, so a value
# of its own in each program would void the shared image for all but one: they are left out.
get_target_property(tavaro_qttest_definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
list(FILTER tavaro_qttest_definitions EXCLUDE REGEX "^QT_TESTCASE_")
set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS "${tavaro_qttest_definitions}")

if(TAVARO_PCH)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/pch/carrier.cpp
       CONTENT "// the unit of a library that only builds a shared precompiled header\n")
  function(tavaro_pch_carrier name)
    add_library(${name} STATIC ${CMAKE_BINARY_DIR}/pch/carrier.cpp)
    set_target_properties(${name} PROPERTIES UNITY_BUILD OFF AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    if(TAVARO_UNITY_BUILD)
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
  endfunction()

  tavaro_pch_carrier(tavaro_pch_lib)
  target_link_libraries(tavaro_pch_lib PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets)
  target_precompile_headers(tavaro_pch_lib PRIVATE ${TAVARO_PCH_HEADERS})

  # the test programs all link Qt Network (tests/CMakeLists.txt: tavaro_testsupport), since qtest.h
  # includes its part for Qt Network when a program uses it
  foreach(kind test testgroup)
    tavaro_pch_carrier(tavaro_pch_${kind})
    target_compile_options(tavaro_pch_${kind} PRIVATE -g0 -O0)
    target_link_libraries(tavaro_pch_${kind} PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Test Qt6::Network)
  endforeach()
  target_precompile_headers(tavaro_pch_test PRIVATE ${TAVARO_PCH_HEADERS} ${TAVARO_PCH_TEST_HEADERS})
  target_precompile_headers(tavaro_pch_testgroup PRIVATE ${TAVARO_PCH_HEADERS} ${TAVARO_PCH_TEST_HEADERS}
                            ${PROJECT_SOURCE_DIR}/tests/support/TestGroup.h)
endif()

# tavaro_use_pch(<target> lib|test|testgroup): the image the target loads, set by the defaults functions
# (the last call counts) and applied at the end of the configuration (tavaro_pch_settings), when the
# target's libraries are known: a target that does not use Qt Widgets (tavaro-xlsread, tavaro_workbook)
# builds without one.
function(tavaro_use_pch target kind)
  set_property(TARGET ${target} PROPERTY TAVARO_PCH ${kind})
endfunction()

# Whether a target compiles against Qt Widgets (its include folders and definitions), itself or through
# what its libraries pass on: the images are of Qt Widgets, and a unit without QT_WIDGETS_LIB and
# QT_GUI_LIB refuses them (tavaro_workbook and tavaro_archive use QtCore only).
function(tavaro_pch_uses_widgets target out)
  get_property(known GLOBAL PROPERTY TAVARO_PCH_WIDGETS_${target} SET)
  if(known)
    get_property(uses GLOBAL PROPERTY TAVARO_PCH_WIDGETS_${target})
    set(${out} ${uses} PARENT_SCOPE)
    return()
  endif()
  set(uses OFF)
  if(target STREQUAL "Qt6::Widgets")
    set(uses ON)
  else()
    # a library's own libraries pass on what their users compile with; the libraries it links privately
    # ($<LINK_ONLY:…>) do not
    get_target_property(libs ${target} INTERFACE_LINK_LIBRARIES)
    get_target_property(imported ${target} IMPORTED)
    if(NOT imported)
      get_target_property(own ${target} LINK_LIBRARIES)
      list(APPEND libs ${own})
    endif()
    foreach(lib IN LISTS libs)
      if(TARGET "${lib}")
        tavaro_pch_uses_widgets(${lib} lib_uses)
        if(lib_uses)
          set(uses ON)
          break()
        endif()
      endif()
    endforeach()
  endif()
  set_property(GLOBAL PROPERTY TAVARO_PCH_WIDGETS_${target} ${uses})
  set(${out} ${uses} PARENT_SCOPE)
endfunction()

function(tavaro_pch_settings dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(kind ${target} TAVARO_PCH)
    if(kind AND TAVARO_PCH)
      tavaro_pch_uses_widgets(${target} uses_widgets)
      if(uses_widgets)
        target_precompile_headers(${target} REUSE_FROM tavaro_pch_${kind})
        # ccache reads a unit's preprocessed text, which names the image only with this option
        if(CCACHE_PROGRAM)
          target_compile_options(${target} PRIVATE -fpch-preprocess)
        endif()
      endif()
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    tavaro_pch_settings(${subdir})
  endforeach()
endfunction()
