/*
 * Runs the game unless parsing the options already yields an exit code.
 */
#include "app/options.h"

int main(int argc, char** argv) {
    gf::RunOptions options;
    if (const int code = gf::ParseOptions(argc, argv, options); code >= 0) return code;
    return gf::RunGame(options);
}
