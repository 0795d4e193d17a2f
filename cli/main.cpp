// brimlo-tool: sprite banks and pictures in and out of the editor's formats, without a window.
//
// Adding a command: write cli/NAME_command.{h,cpp} exposing `void add_NAME_command(CLI::App&)`,
// which adds the subcommand, its options and a callback that does the work. The callback
// reports a failure by throwing cli::Failure (see cli/failure.h): main prints its one line
// and exits 1. Then add one include and one call below; cli/CMakeLists.txt picks up the file.
#include <CLI/CLI.hpp>

#include <iostream>

#include "cli/convert_command.h"
#include "cli/export_command.h"
#include "cli/failure.h"
#include "cli/font_command.h"
#include "cli/gif_command.h"
#include "cli/header_command.h"
#include "cli/import_command.h"
#include "cli/info_command.h"
#include "cli/palette_command.h"
#include "cli/remap_command.h"

namespace {

// The innermost subcommand the user named, for the usage printed with a parse error.
const CLI::App& innermost_subcommand(const CLI::App& app) {
    for (const CLI::App* sub : app.get_subcommands()) return innermost_subcommand(*sub);
    return app;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"brimlo-tool: sprite banks and pictures to and from PNG, sprite sheets and the editor's formats",
                 "brimlo-tool"};
    app.set_version_flag("--version", std::string("brimlo-tool ") + BRIMLO_VERSION);
    app.require_subcommand(1);
    app.fallthrough(false);

    cli::add_info_command(app);
    cli::add_convert_command(app);
    cli::add_export_command(app);
    cli::add_import_command(app);
    cli::add_palette_command(app);
    cli::add_gif_command(app);
    cli::add_header_command(app);
    cli::add_remap_command(app);
    cli::add_font_command(app);

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "brimlo-tool: " << e.what() << "\n\n" << innermost_subcommand(app).help();
        return cli::exit_usage;
    } catch (const cli::Failure& e) {
        cli::report_failure(e);
        return cli::exit_failure;
    } catch (const cli::ReportedFailure&) {
        return cli::exit_failure;
    } catch (const std::bad_alloc&) {
        std::cerr << "brimlo-tool: out of memory\n";
        return cli::exit_failure;
    }
    return cli::exit_success;
}
