#include "cli/Arguments.h"

#include "cli/CliError.h"
#include "store/sysSchemeListManager.h"

#include <CLI/CLI.hpp>

#include <iostream>

namespace {

const char *const kProgram = "tolmar7-connections";

// An option whose value is kept only when it is given, so that "edit" can
// tell an option not given from one given as the empty text.
CLI::Option *Value(CLI::App *command, const char *name, std::optional<std::string> &target, const char *typeName,
                   const char *help)
{
    return command->add_option_function<std::string>(name, [&target](const std::string &value) { target = value; },
                                                     help)
        ->type_name(typeName);
}

void AddConnectionValues(CLI::App *command, Arguments &arguments, bool required)
{
    CLI::Option *scheme = Value(command, "--scheme", arguments.scheme, "S", "название схемы (SchemeName)");
    CLI::Option *server = Value(command, "--server", arguments.server, "ADDR",
                                "адрес сервера приложений (ServAddr)");
    scheme->required(required);
    server->required(required);
    Value(command, "--event-address", arguments.eventAddress, "A", "адрес сервера событий (EventEvAddr)");
    Value(command, "--event-port", arguments.eventPort, "P", "порт сервера событий (EventPort)");
}

void DefineCommands(CLI::App &app, Arguments &a)
{
    auto command = [&app, &a](const char *name, const char *help) {
        CLI::App *sub = app.add_subcommand(name, help);
        sub->group("Команды");
        sub->callback([&a, name] { a.command = name; });
        return sub;
    };
    auto json = [&a](CLI::App *sub) { sub->add_flag("--json", a.json, "вывести в JSON"); };
    auto name = [&a](CLI::App *sub) {
        sub->add_option("NAME", a.names, "название соединения")->required()->expected(1)->type_name("");
    };

    CLI::App *list = command("list", "соединения, как их показывает окно; активное отмечено «*»");
    json(list);
    list->add_flag("--names", a.namesOnly, "только названия, по одному в строке (не вместе с --json)");

    CLI::App *show = command("show", "одно соединение со всеми значениями");
    name(show);
    json(show);

    json(command("active", "активное соединение (статус 1, если его нет)"));

    CLI::App *add = command("add", "добавить соединение");
    name(add);
    AddConnectionValues(add, a, true);
    add->add_flag("--replace", a.replace, "заменить соединение с тем же названием");

    CLI::App *edit = command("edit", "изменить заданные значения соединения, остальное сохранить");
    name(edit);
    AddConnectionValues(edit, a, false);
    Value(edit, "--rename", a.rename, "NEW", "новое название соединения");
    edit->add_flag("--replace", a.replace, "при переименовании заменить соединение с новым названием");

    CLI::App *remove = command("delete", "удалить соединения (активное переходит на первое оставшееся)");
    remove->add_option("NAME", a.names, "названия соединений")->required()->type_name("");

    CLI::App *activate = command("activate", "сделать соединение активным");
    name(activate);

    CLI::App *exporting = command("export", "выгрузить соединения (все или названные) в набор JSON");
    exporting->add_option("NAME", a.names, "названия соединений; без них все")->type_name("");
    exporting->add_option("-o,--output", a.file, "записать в файл, а не в стандартный вывод")->type_name("FILE");

    CLI::App *importing = command("import", "добавить соединения набора; имеющиеся пропустить");
    importing->add_option("FILE", a.file, "файл набора или «-» (стандартный ввод)")->required()->type_name("");
    importing->add_flag("--replace", a.replace, "заменить имеющиеся соединения с теми же названиями");

    CLI::App *apply = command("apply", "привести папку к набору: добавить и изменить, что отличается");
    apply->add_option("FILE", a.file, "файл набора или «-» (стандартный ввод)")->required()->type_name("");
    apply->add_flag("--prune", a.prune, "удалить соединения, которых нет в наборе");
    apply->add_flag("--check", a.check, "ничего не записывать, только сказать, что изменилось бы");
    json(apply);
}

// The kind of mistake in the program's language; CLI11's own text, which
// names the argument, follows it.
std::string Reason(const CLI::ParseError &error)
{
    const std::string kind = error.get_name();
    if (kind == "RequiredError")
        return "не задана команда или обязательный аргумент";
    if (kind == "ExtrasError")
        return "лишние аргументы";
    if (kind == "ArgumentMismatch")
        return "не то число значений";
    return "неверный аргумент";
}

int UsageError(const CLI::App &app, const std::string &reason)
{
    std::string help = kProgram;
    for (const CLI::App *command : app.get_subcommands())
        help += " " + command->get_name();
    std::cerr << kProgram << ": ошибка в командной строке: " << reason << ".\n"
              << "Справка: " << help << " --help\n";
    return kExitUsage;
}

std::string Footer()
{
    return "Папка профилей по умолчанию: " + TSysSchemeListManager::SharedProfileFolder()
        + ".\n"
          "Активное соединение хранится для каждого пользователя в "
          "${XDG_CONFIG_HOME:-~/.config}/Tolmar7/registry.reg.\n\n"
          "Статус выхода: 0 - выполнено; 1 - отказано или не удалось (причина в stderr);\n"
          "2 - ошибка в командной строке.\n\n"
          "Справка по команде: " + kProgram + " КОМАНДА --help.";
}

} // namespace

std::optional<int> ParseArguments(int argc, char **argv, Arguments &arguments)
{
    CLI::App app("Соединения Tolmar 7: профили в папке, общей для всех пользователей, и активное соединение "
                 "пользователя; те же файлы, что у окна «Редактор соединений».",
                 kProgram);
    app.get_formatter()->label("Usage", "Использование");
    app.get_formatter()->label("OPTIONS", "ПАРАМЕТРЫ");
    app.get_formatter()->label("SUBCOMMAND", "КОМАНДА");
    app.get_formatter()->label("Positionals", "Аргументы");
    app.get_formatter()->label("REQUIRED", "");
    app.get_formatter()->column_width(28);
    app.option_defaults()->group("Параметры");
    app.set_help_flag("-h,--help", "показать справку и выйти");
    app.set_help_all_flag("--help-all", "показать справку по всем командам и выйти");
    app.set_version_flag("--version", std::string(kProgram) + " " + TOLMAR_VERSION, "показать версию и выйти");
    app.add_option("--folder", arguments.folder, "работать с другой папкой профилей (например, с копией)")
        ->type_name("DIR");
    app.require_subcommand(1);
    // The global options may also follow the command.
    app.fallthrough();
    app.footer(Footer());
    DefineCommands(app, arguments);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &e) {
        return app.exit(e, std::cout, std::cerr);
    } catch (const CLI::CallForAllHelp &e) {
        return app.exit(e, std::cout, std::cerr);
    } catch (const CLI::CallForVersion &e) {
        return app.exit(e, std::cout, std::cerr);
    } catch (const CLI::ParseError &e) {
        return UsageError(app, Reason(e) + " (" + e.what() + ")");
    }
    if (arguments.json && arguments.namesOnly)
        return UsageError(app, "--json и --names нельзя задать вместе");
    return std::nullopt;
}
