# Copies the firmware images and sample programs of the host build into the
# folder that becomes the page's file system, and touches STAMP when any of
# them changed, so that the page is linked again only then.
#
#   cmake -DFROM=host-build -DTO=folder -DSTAMP=file -P bundle.cmake
cmake_minimum_required(VERSION 3.20)

file(GLOB wanted RELATIVE ${FROM} ${FROM}/*.rom ${FROM}/*.ZAV)
file(MAKE_DIRECTORY ${TO})
file(GLOB present RELATIVE ${TO} ${TO}/*)
set(changed FALSE)
foreach(name IN LISTS present)
  if(NOT name IN_LIST wanted)
    file(REMOVE ${TO}/${name})
    set(changed TRUE)
  endif()
endforeach()
foreach(name IN LISTS wanted)
  file(SHA256 ${FROM}/${name} new_sum)
  set(old_sum "")
  if(EXISTS ${TO}/${name})
    file(SHA256 ${TO}/${name} old_sum)
  endif()
  if(NOT new_sum STREQUAL old_sum)
    file(COPY_FILE ${FROM}/${name} ${TO}/${name})
    set(changed TRUE)
  endif()
endforeach()
if(changed OR NOT EXISTS ${STAMP})
  file(TOUCH ${STAMP})
endif()
