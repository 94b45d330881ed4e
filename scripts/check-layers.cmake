# Fails when a unit includes a header of a library that comes later in the
# library order of CMakeLists.txt: each library may use only the ones listed
# before it, so that the order stays a real dependency order and a test
# program can link its own library and those below it alone.
#
#   cmake -DROOT=<source tree> [-DORDER_FROM=<CMakeLists.txt>] -P check-layers.cmake
#
# The order is read from the "zol_xxx;folder" pairs of ORDER_FROM (default:
# ROOT/CMakeLists.txt), with platform/ first. Only quoted includes that name
# a file of one of those folders count.
if(NOT ROOT)
  message(FATAL_ERROR "check-layers: ROOT is not set")
endif()
if(NOT ORDER_FROM)
  set(ORDER_FROM "${ROOT}/CMakeLists.txt")
endif()
file(STRINGS "${ORDER_FROM}" _pairs REGEX "^[ \t]*\"zol_[a-z_]+;[^\"]+\"")
set(_dirs platform)
foreach(_p IN LISTS _pairs)
  string(REGEX REPLACE "^[ \t]*\"zol_[a-z_]+;([^\"]+)\".*$" "\\1" _d "${_p}")
  list(APPEND _dirs "${_d}")
endforeach()

# The layer of a path: the index of the longest folder of the order that
# holds it, or -1.
function(layer_of path out)
  set(_best -1)
  set(_bestlen 0)
  set(_i 0)
  foreach(_d IN LISTS _dirs)
    string(LENGTH "${_d}/" _len)
    string(SUBSTRING "${path}" 0 ${_len} _head)
    if(_head STREQUAL "${_d}/" AND _len GREATER _bestlen)
      set(_best ${_i})
      set(_bestlen ${_len})
    endif()
    math(EXPR _i "${_i} + 1")
  endforeach()
  set(${out} ${_best} PARENT_SCOPE)
endfunction()

set(_bad 0)
foreach(_d IN LISTS _dirs)
  file(GLOB _files RELATIVE "${ROOT}" "${ROOT}/${_d}/*.h" "${ROOT}/${_d}/*.cpp" "${ROOT}/${_d}/*.c")
  foreach(_f IN LISTS _files)
    layer_of("${_f}" _mine)
    file(STRINGS "${ROOT}/${_f}" _incs REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
    foreach(_inc IN LISTS _incs)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*$" "\\1" _h "${_inc}")
      layer_of("${_h}" _theirs)
      if(_theirs GREATER _mine)
        list(GET _dirs ${_theirs} _td)
        message("${_f}: includes ${_h}, but ${_td}/ comes after ${_d}/ in the library order")
        math(EXPR _bad "${_bad} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()
if(_bad GREATER 0)
  message(FATAL_ERROR "check-layers: ${_bad} include(s) against the library order")
endif()
message(STATUS "check-layers: every include follows the library order (${_dirs})")
