# A Windows install is one self-contained folder: orvo.exe, its modules in
# "modules" (orvo_module installs them), Qt's translations in "translations".
# scripts/build-windows.sh adds the Qt and MinGW libraries and plugins the
# program and its modules need, and makes the installer from the folder.
install(TARGETS orvo RUNTIME DESTINATION .)
