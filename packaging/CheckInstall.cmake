# Installs the build into a folder of its own and checks that each file is where desktops look for it:
# the program and its audio module, the desktop entry, the metainfo and the icons (the bitmap 256 by 256).
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/usr
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(path
    usr/bin/tunefox
    usr/lib/tunefox/tunefox-qtaudio.so
    usr/share/applications/${APP_ID}.desktop
    usr/share/metainfo/${APP_ID}.metainfo.xml
    usr/share/icons/hicolor/scalable/apps/${APP_ID}.svg
    usr/share/icons/hicolor/256x256/apps/${APP_ID}.png)
  if(NOT EXISTS ${WORK_DIR}/${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
file(READ ${WORK_DIR}/usr/share/icons/hicolor/256x256/apps/${APP_ID}.png header LIMIT 24 HEX)
# The PNG signature, then the header chunk's width and height: 256 by 256.
if(NOT header MATCHES "^89504e470d0a1a0a0000000d4948445200000100" OR NOT header MATCHES "00000100$")
  message(FATAL_ERROR "the 256 px icon is not a 256 by 256 PNG: ${header}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
