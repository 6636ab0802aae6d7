/*
 * Manages server users by sending requests to the Firebird service manager over a handle that is 0
 * while detached. The user commands build a request and pass it to run(), while users() starts its
 * own and decodes the binary reply. Both attach through activate() if needed and detach again only
 * if they did so themselves, so a session opened by the caller stays open. An action has to be
 * started before its outcome can be queried. Failures of attach, start and query are thrown as
 * Error.
 */
#include "platform/db/SecurityService.h"

#include "platform/db/ParamBlock.h"
#include "platform/db/Status.h"

namespace vorta::db {

namespace {

constexpr int kBufferSize = 1 << 20;

using Request = detail::ServiceRequest;

// The charset handed to statusError() with a failed status; names and passwords are sent as UTF-8
// too.
Charset utf8()
{
    return Charset::forName(QStringLiteral("UTF8"));
}

} // namespace

SecurityService::SecurityService(QObject* parent) : QObject(parent) {}

SecurityService::~SecurityService()
{
    deactivate();
}

void SecurityService::setParams(const QStringList& nameValueLines)
{
    m_params = nameValueLines;
}

// The first matching line wins. Its name is trimmed and compared without case, but the value is
// returned exactly as written, so blanks in a password survive. A line without a name before "="
// is ignored, and a missing name gives a null string.
QString SecurityService::value(const QString& name) const
{
    for (const QString& line : m_params) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

SecurityService::Protocol SecurityService::protocolFromName(const QString& name)
{
    const QString upper = name.trimmed().toUpper();
    if (upper == QLatin1String("TCP"))
        return Protocol::Tcp;
    if (upper == QLatin1String("SPX"))
        return Protocol::Spx;
    if (upper == QLatin1String("NETBEUI"))
        return Protocol::NamedPipe;
    return Protocol::Local;
}

// For the server "host/3051", TCP gives "host/3051:service_mgr" and named pipes give
// "\\host/3051\service_mgr". An empty server name selects the local manager whatever the protocol.
QString SecurityService::serviceName() const
{
    const QString server = m_server.trimmed();
    if (m_protocol == Protocol::Local || server.isEmpty())
        return QStringLiteral("service_mgr");
    if (m_protocol == Protocol::NamedPipe)
        return QStringLiteral("\\\\") + server + QStringLiteral("\\service_mgr");
    // Firebird has no SPX transport; such settings reach the server over TCP.
    return server + QStringLiteral(":service_mgr");
}

// Does nothing when already attached, so changed parameters, server or protocol take effect only
// after deactivate(). The login block starts with two version bytes, followed by the user and
// password entries.
void SecurityService::activate()
{
    if (isActive())
        return;
    QByteArray spb;
    spb.append(char(isc_spb_version));
    spb.append(char(isc_spb_current_version));
    // An entry is a tag, one length byte and the data, so "SYSDBA" takes 8 bytes. One byte cannot
    // hold a length above 255, and the limit counts UTF-8 bytes, not characters. It throws before
    // anything is attached.
    auto add = [&spb](char tag, const QByteArray& v) {
        if (v.size() > 255)
            throw Error(QStringLiteral("The security service's login is too long"));
        spb.append(tag);
        spb.append(static_cast<char>(v.size()));
        spb.append(v);
    };
    const QString user = value(QStringLiteral("user_name"));
    add(isc_spb_user_name, (user.isEmpty() ? QStringLiteral("NONE") : user).toUtf8());
    const QString password = value(QStringLiteral("password"));
    add(isc_spb_password, (password.isEmpty() ? QStringLiteral("NONE") : password).toUtf8());
    const QByteArray name = serviceName().toUtf8();
    ISC_STATUS_ARRAY status{};
    isc_service_attach(status, static_cast<unsigned short>(name.size()), name.constData(),
                       &m_handle, static_cast<unsigned short>(spb.size()), spb.constData());
    if (detail::failed(status)) {
        // isActive() tests the handle, so it must read as detached after a failed attach.
        m_handle = 0;
        throw detail::statusError(status, utf8());
    }
}

// The detach status is ignored and the handle cleared regardless, so the destructor can call this
// without an Error being thrown and a second call does nothing.
void SecurityService::deactivate()
{
    if (!isActive())
        return;
    ISC_STATUS_ARRAY status{};
    isc_service_detach(status, &m_handle);
    m_handle = 0;
}

// Starts one action and reports its failure, for commands that return no data. The Error is built
// from the status first, then a connection made here is released, and only then is it thrown.
void SecurityService::run(const QByteArray& request)
{
    const bool attachedHere = !isActive();
    activate();
    ISC_STATUS_ARRAY status{};
    isc_service_start(status, &m_handle, nullptr, static_cast<unsigned short>(request.size()),
                      request.constData());
    if (detail::failed(status)) {
        const Error error = detail::statusError(status, utf8());
        if (attachedHere)
            deactivate();
        throw error;
    }
    // The action's own failure (an unknown user, a refused right) arrives with the first query.
    const char items[] = {isc_info_svc_line};
    // The reply text is not used; just the status of the query counts.
    QByteArray buffer(4096, '\0');
    isc_service_query(status, &m_handle, nullptr, 0, nullptr, sizeof items, items,
                      static_cast<unsigned short>(buffer.size()), buffer.data());
    const bool failedQuery = detail::failed(status);
    const Error error = failedQuery ? detail::statusError(status, utf8()) : Error(QString());
    if (attachedHere)
        deactivate();
    if (failedQuery)
        throw error;
}

// Returns the users in the order the server sends them, with password left empty. An Error is
// thrown only after finish() has released a connection made here.
QList<ServerUser> SecurityService::users()
{
    const bool attachedHere = !isActive();
    activate();
    Request request(isc_action_svc_display_user);
    ISC_STATUS_ARRAY status{};
    isc_service_start(status, &m_handle, nullptr,
                      static_cast<unsigned short>(request.bytes().size()),
                      request.bytes().constData());
    QList<ServerUser> list;
    auto finish = [&] {
        if (attachedHere)
            deactivate();
    };
    if (detail::failed(status)) {
        const Error error = detail::statusError(status, utf8());
        finish();
        throw error;
    }
    const char items[] = {isc_info_svc_get_users};
    std::vector<char> buffer(kBufferSize);
    // The length parameter is an unsigned short, so no more than 65535 bytes can be offered.
    isc_service_query(status, &m_handle, nullptr, 0, nullptr, sizeof items, items,
                      static_cast<unsigned short>(std::min<size_t>(buffer.size(), 65535)),
                      buffer.data());
    if (detail::failed(status)) {
        const Error error = detail::statusError(status, utf8());
        finish();
        throw error;
    }
    const char* p = buffer.data();
    const char* end = buffer.data() + std::min<size_t>(buffer.size(), 65535);
    // A reply that does not start with the requested item gives an empty list, not an error.
    if (*p != isc_info_svc_get_users) {
        finish();
        return list;
    }
    ++p;
    const int total = isc_vax_integer(p, 2);
    p += 2;
    // The reply is the item byte, a two-byte length and then the tagged fields; stop marks their
    // end, but not beyond the offered buffer.
    const char* stop = std::min(end, p + total);
    // Reads a two-byte length and that many UTF-8 bytes. A length running past stop is cut to what
    // is left, and p then lies beyond stop, which ends the loop.
    auto readString = [&p, stop]() {
        if (p + 2 > stop)
            return QString();
        const int n = isc_vax_integer(p, 2);
        p += 2;
        const QString s = QString::fromUtf8(p, std::min<qsizetype>(n, stop - p));
        p += n;
        return s;
    };
    auto readNumber = [&p, stop]() {
        if (p + 4 > stop)
            return 0;
        const int v = isc_vax_integer(p, 4);
        p += 4;
        return v;
    };
    while (p < stop) {
        const char tag = *p++;
        switch (tag) {
        // The user name opens a new record; the fields after it go into the last one in the list.
        case isc_spb_sec_username:
            list.append(ServerUser());
            list.back().userName = readString();
            break;
        case isc_spb_sec_firstname:
            if (!list.isEmpty())
                list.back().firstName = readString();
            break;
        case isc_spb_sec_middlename:
            if (!list.isEmpty())
                list.back().middleName = readString();
            break;
        case isc_spb_sec_lastname:
            if (!list.isEmpty())
                list.back().lastName = readString();
            break;
        case isc_spb_sec_userid:
            if (!list.isEmpty())
                list.back().userId = readNumber();
            break;
        case isc_spb_sec_groupid:
            if (!list.isEmpty())
                list.back().groupId = readNumber();
            break;
        case isc_spb_sec_admin:
            if (!list.isEmpty())
                list.back().admin = readNumber() != 0;
            break;
        // The size of an unknown tag's value is not known here, so it cannot be skipped to reach
        // the next tag.
        default:
            // isc_info_end or anything unknown ends the list.
            p = stop;
            break;
        }
    }
    finish();
    return list;
}

// The name is trimmed and upper-cased, so " jdoe " creates JDOE. The password is sent even when
// empty, empty name parts are left out, and userId, groupId and admin are not sent.
void SecurityService::addUser(const ServerUser& user)
{
    if (user.userName.trimmed().isEmpty())
        throw Error(QStringLiteral("A user needs a name"));
    Request r(isc_action_svc_add_user);
    r.string(isc_spb_sec_username, user.userName.trimmed().toUpper().toUtf8());
    r.string(isc_spb_sec_password, user.password.toUtf8());
    if (!user.firstName.isEmpty())
        r.string(isc_spb_sec_firstname, user.firstName.toUtf8());
    if (!user.middleName.isEmpty())
        r.string(isc_spb_sec_middlename, user.middleName.toUtf8());
    if (!user.lastName.isEmpty())
        r.string(isc_spb_sec_lastname, user.lastName.toUtf8());
    run(r.bytes());
}

// An empty field is not sent at all, so a first, middle or last name cannot be blanked this way.
void SecurityService::modifyUser(const ServerUser& user)
{
    if (user.userName.trimmed().isEmpty())
        throw Error(QStringLiteral("A user needs a name"));
    Request r(isc_action_svc_modify_user);
    r.string(isc_spb_sec_username, user.userName.trimmed().toUpper().toUtf8());
    if (!user.password.isEmpty())
        r.string(isc_spb_sec_password, user.password.toUtf8());
    if (!user.firstName.isEmpty())
        r.string(isc_spb_sec_firstname, user.firstName.toUtf8());
    if (!user.middleName.isEmpty())
        r.string(isc_spb_sec_middlename, user.middleName.toUtf8());
    if (!user.lastName.isEmpty())
        r.string(isc_spb_sec_lastname, user.lastName.toUtf8());
    run(r.bytes());
}

// Normalizes the name as addUser() does, so any letter case finds the same account.
void SecurityService::deleteUser(const QString& userName)
{
    Request r(isc_action_svc_delete_user);
    r.string(isc_spb_sec_username, userName.trimmed().toUpper().toUtf8());
    run(r.bytes());
}

} // namespace vorta::db
