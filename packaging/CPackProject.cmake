# Included by cpack when it runs: the package's long description comes from
# the file the build filled in from the picture format table.
file(READ "${CPACK_PUNCTARA_DESCRIPTION_FILE}" CPACK_DEBIAN_PACKAGE_DESCRIPTION)
