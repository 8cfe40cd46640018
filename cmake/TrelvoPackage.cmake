# The Debian package, built from the install rules (scripts/package).
# Library dependencies come from dpkg-shlibdeps; what the program loads or
# opens at run time without linking it is named here: Qt's platform plugins
# (without them there is no window), the default SoundFont of the built-in
# synth, the GUI font, and the JACK server for MIDI between programs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trelvo)
set(CPACK_PACKAGE_VENDOR "The Trelvo developers")
set(CPACK_PACKAGE_CONTACT "The Trelvo developers <trelvo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "multi-track MIDI sequencer")
set(CPACK_PACKAGE_DESCRIPTION
    "Trelvo records MIDI from keyboards, arranges it as sequences on up to 128 tracks,\
 edits notes and controllers in a piano roll, mixes with volume, panorama and\
 automation, and plays to MIDI outputs, through JACK or its built-in General MIDI synth.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, timgm6mb-soundfont, fonts-urw-base35 | fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "jackd2, dbus-user-session, shared-mime-info, desktop-file-utils")
include(CPack)
