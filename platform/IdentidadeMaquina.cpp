#include "platform/IdentidadeMaquina.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <mutex>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <ctime>
#endif

namespace {

std::mutex& Trava()
{
    static std::mutex m;
    return m;
}

std::optional<TFonteMaquina>& Substituta()
{
    static std::optional<TFonteMaquina> s;
    return s;
}

#ifndef Q_OS_WIN
QString PrimeiraLinha(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromLatin1(f.readLine(256)).trimmed().toLower();
}
#endif

QString IdentificadorDoSistema()
{
#ifdef Q_OS_WIN
    // O MachineGuid nasce com a instalação do Windows (o sysprep de uma imagem
    // o refaz). A leitura pela visão de 64 bits: um programa de 32 bits veria
    // a cópia do registro de 32 bits, sem ele.
    QSettings registro(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Cryptography"),
                       QSettings::Registry64Format);
    return registro.value(QStringLiteral("MachineGuid")).toString().trimmed().toLower();
#else
    for (const char* arquivo : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        const QString id = PrimeiraLinha(QString::fromLatin1(arquivo));
        if (!id.isEmpty()) return id;
    }
    return QString();
#endif
}

std::vector<TPlacaDeRede> PlacasDoSistema()
{
#ifndef Q_OS_WIN
    return PlacasDeRedeEm(QStringLiteral("/sys/class/net"));
#else
    // No Windows o MachineGuid decide sozinho (ele sempre existe).
    return {};
#endif
}

} // namespace

std::vector<TPlacaDeRede> PlacasDeRedeEm(const QString& pastaClasseNet)
{
    std::vector<TPlacaDeRede> placas;
#ifndef Q_OS_WIN
    const QDir classe(pastaClasseNet);
    for (const QString& nome : classe.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir placa(classe.filePath(nome));
        TPlacaDeRede p;
        p.Nome = nome;
        p.Endereco = PrimeiraLinha(placa.filePath(QStringLiteral("address")));
        const QFileInfo dispositivo(placa.filePath(QStringLiteral("device")));
        // As de túnel (tun/tap das VPNs, WireGuard, PPP) dizem o que são; as
        // outras sem dispositivo por trás (lo, pontes, as de contêineres e
        // máquinas virtuais) são virtuais; com dispositivo, a do barramento
        // USB é de encaixar e tirar.
        const bool tunel = QFileInfo::exists(placa.filePath(QStringLiteral("tun_flags"))) ||
                           PrimeiraLinha(placa.filePath(QStringLiteral("type"))) == QLatin1String("65534") ||
                           nome.startsWith(QLatin1String("tun")) || nome.startsWith(QLatin1String("tap")) ||
                           nome.startsWith(QLatin1String("wg")) || nome.startsWith(QLatin1String("ppp"));
        if (tunel) p.Tipo = TTipoPlaca::VPN;
        else if (!dispositivo.exists()) p.Tipo = TTipoPlaca::Virtual;
        else {
            const QString barramento =
                QFileInfo(placa.filePath(QStringLiteral("device/subsystem"))).canonicalFilePath();
            const QString caminho = dispositivo.canonicalFilePath();
            const bool usb = QFileInfo(barramento).fileName() == QLatin1String("usb") ||
                             caminho.contains(QLatin1String("/usb"));
            p.Tipo = usb ? TTipoPlaca::USB : TTipoPlaca::Fixa;
        }
        placas.push_back(p);
    }
#else
    Q_UNUSED(pastaClasseNet);
#endif
    return placas;
}

TIdentidadeMaquina IdentidadeDaFonte(const TFonteMaquina& fonte)
{
    TIdentidadeMaquina i;
    i.Maquina = fonte.Maquina.trimmed().toLower();
    for (const TPlacaDeRede& placa : fonte.Placas) {
        if (placa.Tipo != TTipoPlaca::Fixa) continue;
        const QString mac = placa.Endereco.trimmed().toLower();
        if (mac.isEmpty() || mac == QLatin1String("00:00:00:00:00:00")) continue;
        if (!i.Rede.contains(mac)) i.Rede << mac;
    }
    i.Rede.sort();
    return i;
}

TIdentidadeMaquina IdentidadeDaMaquina()
{
    static const TIdentidadeMaquina verdadeira = [] {
        TFonteMaquina f;
        f.Maquina = IdentificadorDoSistema();
        f.Placas = PlacasDoSistema();
        return IdentidadeDaFonte(f);
    }();
    const std::lock_guard<std::mutex> g(Trava());
    return Substituta() ? IdentidadeDaFonte(*Substituta()) : verdadeira;
}

bool MesmaMaquina(const TIdentidadeMaquina& gravada, const TIdentidadeMaquina& atual)
{
    // O identificador do sistema é do computador: a placa trocada, uma a
    // mais ou a de uma VPN não mudam nada.
    if (!gravada.Maquina.isEmpty() && !atual.Maquina.isEmpty()) return gravada.Maquina == atual.Maquina;
    // Sem ele, a placa gravada ainda precisa estar aqui.
    if (gravada.Rede.isEmpty() || atual.Rede.isEmpty()) return false;
    for (const QString& mac : gravada.Rede)
        if (atual.Rede.contains(mac)) return true;
    return false;
}

void SubstituiFonteDaMaquina(const std::optional<TFonteMaquina>& fonte)
{
    const std::lock_guard<std::mutex> g(Trava());
    Substituta() = fonte;
}
