# Debian packages (scripts/package.sh): quorvel-checkin, the station, and quorvel-server, the
# reference server as a systemd service. Library dependencies come from dpkg-shlibdeps; what no
# link reveals (QML modules, GStreamer plugins, fonts, tools run at run time) is listed here.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR Quorvel)
set(CPACK_PACKAGE_CONTACT "Quorvel <support@quorvel.example>")
set(CPACK_PACKAGE_HOMEPAGE_URL ${QUORVEL_WEBSITE_URL})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_COMPONENTS_ALL checkin server)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

set(CPACK_DEBIAN_CHECKIN_PACKAGE_NAME quorvel-checkin)
set(CPACK_COMPONENT_CHECKIN_DESCRIPTION "Check-in station for event doors
Event staff sign in with their server account; a hand-held scanner types a guest's QR code, and
the station checks the guest and the escorts in or out, shows the result large and with a sound,
and can print a name tag at once. Also guest search, printing on system printers, and a
PIN-locked self-service kiosk.")
set(CPACK_DEBIAN_CHECKIN_PACKAGE_SECTION x11)
# Loaded at run time by name, so dpkg-shlibdeps cannot see them: the QML modules the screens
# import, the GStreamer plugins that play the sounds (MP3) and run the camera, the fonts,
# libsecret (QtKeychain opens it to reach the Secret Service), Qt's SVG image plugin and the X
# cursor library that Qt's X11 platform opens. The package check finds any that is missing.
set(CPACK_DEBIAN_CHECKIN_PACKAGE_DEPENDS
  "qml6-module-qtquick, qml6-module-qtqml, qml6-module-qtqml-models, qml6-module-qtqml-workerscript, \
qml6-module-qtquick-controls, qml6-module-qtquick-templates, qml6-module-qtquick-layouts, \
qml6-module-qtquick-shapes, qml6-module-qtquick-window, qml6-module-qtmultimedia, \
gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, \
fonts-roboto, fonts-material-design-icons-iconfont, libsecret-1-0, libqt6svg6, libxcursor1, adduser")
# Without a Secret Service the sign-in lasts only for the run; without CUPS only the label
# printer prints; Wayland sessions run it natively with the plugin, else through XWayland;
# without the web engine a guest's web page opens in the browser instead. Without pcscd (and a
# reader's driver) NFC is simply not available.
# The kiosk session (quorvel-kiosk.service) runs the station in cage on Wayland.
set(CPACK_DEBIAN_CHECKIN_PACKAGE_RECOMMENDS "gnome-keyring | kwalletmanager, qt6-wayland, cage, qml6-module-qtwebengine")
# The kiosk session's system user, made by the maintainer scripts.
set(CPACK_DEBIAN_CHECKIN_PACKAGE_CONTROL_EXTRA
  ${CMAKE_CURRENT_SOURCE_DIR}/packaging/kiosk/postinst
  ${CMAKE_CURRENT_SOURCE_DIR}/packaging/kiosk/prerm
  ${CMAKE_CURRENT_SOURCE_DIR}/packaging/kiosk/postrm)
set(CPACK_DEBIAN_CHECKIN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_CHECKIN_PACKAGE_SUGGESTS "cups, pcscd, libccid, quorvel-server")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME quorvel-server)
set(CPACK_COMPONENT_SERVER_DESCRIPTION "Reference guest-management server for Quorvel Check-in
Accounts, events, guests, check-ins, name tags and interface texts with sample data, over HTTPS
with its own CA, for rehearsals and tests. Runs as the systemd service quorvel-server (installed,
not started: it has sample accounts with known passwords).")
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
# openssl makes the CA and the certificate; the SQLite driver is a Qt plugin.
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser, openssl, libqt6sql6-sqlite")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
  ${CMAKE_CURRENT_SOURCE_DIR}/packaging/server/postinst
  ${CMAKE_CURRENT_SOURCE_DIR}/packaging/server/prerm
  ${CMAKE_CURRENT_SOURCE_DIR}/packaging/server/postrm
  ${CMAKE_CURRENT_SOURCE_DIR}/packaging/server/conffiles)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)

install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorvel-checkin COMPONENT checkin)
install(FILES packaging/kiosk/quorvel-kiosk.service DESTINATION lib/systemd/system COMPONENT checkin)
install(PROGRAMS packaging/kiosk/quorvel-kiosk-session DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/quorvel-checkin COMPONENT checkin)
if(TARGET quorvel-server)
  install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorvel-server COMPONENT server)
  install(FILES packaging/server/quorvel-server.service DESTINATION lib/systemd/system COMPONENT server)
  install(FILES packaging/server/default DESTINATION /etc/default RENAME quorvel-server COMPONENT server)
endif()

include(CPack)
