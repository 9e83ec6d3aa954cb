# Writes the monitor image this build assembled into a C++ source, so that
# the emulator knows our monitor from any other image by its every byte.
#
#   cmake -DIMAGE=monitor2.rom -DOUTPUT=monitor_image.cpp -P embed.cmake
cmake_minimum_required(VERSION 3.20)

file(READ ${IMAGE} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
# Sixteen bytes a line.
set(bytes "")
foreach(at RANGE 0 ${digits} 32)
  string(SUBSTRING "${hex}" ${at} 32 line)
  if(NOT line STREQUAL "")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," line "${line}")
    string(APPEND bytes " ${line}\n")
  endif()
endforeach()
get_filename_component(name ${IMAGE} NAME)
file(WRITE ${OUTPUT}
  "// Generated from ${name} by firmware/embed.cmake.\n"
  "#include \"shell/ourmonitor.h\"\n\n"
  "const uint8_t OurMonitorIMAGE[${size}] = {\n${bytes}};\n")
