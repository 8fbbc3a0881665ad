#include "cli/ConnectionJson.h"

#include "cli/CliError.h"
#include "cli/Owners.h"

#include <set>

namespace {

const char *const kName = "name";
const char *const kScheme = "scheme";
const char *const kServer = "server";
const char *const kEventAddress = "event_address";
const char *const kEventPort = "event_port";

Json BundleEntry(const ConnectionProfile &profile)
{
    return {{kName, profile.name},
            {kScheme, profile.schemeName},
            {kServer, profile.serverAddress},
            {kEventAddress, profile.eventAddress},
            {kEventPort, profile.eventPort}};
}

// Reads bundles for one source, telling where what is wrong.
class BundleReader {
public:
    explicit BundleReader(const std::string &source) : source_(source) {}

    [[noreturn]] void Fail(const std::string &what) const
    {
        throw CliError("Набор «" + source_ + "»: " + what);
    }

    // A text field of connection `index` (counted from 1).
    std::string Text(const Json &entry, std::size_t index, const char *key, bool required) const
    {
        const auto found = entry.find(key);
        if (found == entry.end()) {
            if (required)
                Fail("у соединения №" + std::to_string(index) + " нет поля «" + key + "».");
            return {};
        }
        if (!found->is_string())
            Fail("поле «" + std::string(key) + "» соединения №" + std::to_string(index) + " должно быть строкой.");
        return found->get<std::string>();
    }

    ConnectionProfile Entry(const Json &entry, std::size_t index) const
    {
        if (!entry.is_object())
            Fail("соединение №" + std::to_string(index) + " должно быть объектом JSON.");
        for (const auto &[key, value] : entry.items()) {
            if (key != kName && key != kScheme && key != kServer && key != kEventAddress && key != kEventPort)
                Fail("у соединения №" + std::to_string(index) + " неизвестное поле «" + key + "».");
        }
        return {Text(entry, index, kName, true), Text(entry, index, kScheme, true),
                Text(entry, index, kServer, true), Text(entry, index, kEventAddress, false),
                Text(entry, index, kEventPort, false)};
    }

private:
    const std::string &source_;
};

} // namespace

Json ConnectionJson(const StoredProfile &stored, bool active)
{
    const ConnectionProfile &profile = stored.profile;
    return {{kName, profile.name},
            {"file", stored.path},
            {kScheme, profile.schemeName},
            {kServer, profile.serverAddress},
            {kEventAddress, profile.eventAddress},
            {kEventPort, profile.eventPort},
            {"reg_node", stored.regNode},
            {"active", active},
            {"owner", OwnerName(stored.owner)}};
}

Json BundleJson(const std::vector<ConnectionProfile> &connections)
{
    Json entries = Json::array();
    for (const ConnectionProfile &profile : connections)
        entries.push_back(BundleEntry(profile));
    return {{"format", kBundleFormat}, {"connections", std::move(entries)}};
}

std::vector<ConnectionProfile> ParseBundle(const std::string &text, const std::string &source)
{
    const BundleReader reader(source);
    Json bundle;
    try {
        bundle = Json::parse(text);
    } catch (const Json::parse_error &e) {
        reader.Fail(std::string("это не JSON: ") + e.what());
    }
    if (!bundle.is_object())
        reader.Fail("ожидается объект JSON с полями «format» и «connections».");
    for (const auto &[key, value] : bundle.items()) {
        if (key != "format" && key != "connections")
            reader.Fail("неизвестное поле «" + key + "».");
    }
    const auto format = bundle.find("format");
    if (format == bundle.end() || !format->is_string() || format->get<std::string>() != kBundleFormat)
        reader.Fail(std::string("это не набор соединений: поле «format» должно быть «") + kBundleFormat + "».");
    const auto entries = bundle.find("connections");
    if (entries == bundle.end() || !entries->is_array())
        reader.Fail("поле «connections» должно быть массивом.");

    std::vector<ConnectionProfile> connections;
    std::set<std::string> names;
    for (std::size_t i = 0; i < entries->size(); ++i) {
        ConnectionProfile profile = reader.Entry((*entries)[i], i + 1);
        if (!names.insert(profile.name).second)
            reader.Fail("соединение «" + profile.name + "» встречается дважды.");
        connections.push_back(std::move(profile));
    }
    return connections;
}

std::string JsonText(const Json &json, bool strict)
{
    try {
        return json.dump(2, ' ', false, strict ? Json::error_handler_t::strict : Json::error_handler_t::replace)
            + "\n";
    } catch (const Json::type_error &) {
        throw CliError("Название соединения или значение не в кодировке UTF-8: в JSON его нельзя передать без "
                       "искажения. Переименуйте соединение.");
    }
}
