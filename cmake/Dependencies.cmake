# Every library comes from Debian's packages; tools/install-deps lists them.
find_package(PkgConfig REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc)
pkg_check_modules(IDN2 REQUIRED IMPORTED_TARGET libidn2)
