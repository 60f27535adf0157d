# impvnd_windows_resources(TARGET DESCRIPTION [WINDOWS])
# Gives a Windows program its application manifest and version resource
# (cmake/program.rc.in, cmake/program.manifest.in, compiled by windres): the
# version from project(VERSION), the description for the file's Properties.
# WINDOWS: a program with windows, which draws itself for each monitor's DPI.
# Nothing on other systems.
function(impvnd_windows_resources target description)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(ARG "WINDOWS" "" "" ${ARGN})
  get_target_property(IMPVND_RC_NAME ${target} OUTPUT_NAME)
  if(NOT IMPVND_RC_NAME)
    set(IMPVND_RC_NAME ${target})
  endif()
  set(IMPVND_RC_DESCRIPTION ${description})
  if(ARG_WINDOWS)
    set(IMPVND_RC_DPI_SETTINGS
        "      <dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>\n      <dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2, PerMonitor</dpiAwareness>")
  else()
    set(IMPVND_RC_DPI_SETTINGS "")
  endif()
  set(folder ${CMAKE_BINARY_DIR}/generated/resources)
  set(IMPVND_RC_MANIFEST ${folder}/${IMPVND_RC_NAME}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/program.manifest.in ${IMPVND_RC_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/program.rc.in ${folder}/${IMPVND_RC_NAME}.rc @ONLY)
  target_sources(${target} PRIVATE ${folder}/${IMPVND_RC_NAME}.rc)
  set_source_files_properties(${folder}/${IMPVND_RC_NAME}.rc PROPERTIES OBJECT_DEPENDS ${IMPVND_RC_MANIFEST})
endfunction()
