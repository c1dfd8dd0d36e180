# Install rules for desktop integration and the CPack Debian package.
