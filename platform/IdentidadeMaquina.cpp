#include "platform/IdentidadeMaquina.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <mutex>

namespace {

std::mutex& Trava()
{
    static std::mutex m;
    return m;
}

std::optional<TIdentidadeMaquina>& Substituta()
{
    static std::optional<TIdentidadeMaquina> s;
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

QStringList EnderecosDeRede()
{
    QStringList enderecos;
#ifndef Q_OS_WIN
    // Só as placas com hardware por trás (as virtuais, como a lo, as pontes e
    // as de contêineres, não têm "device"); o endereço zerado não conta.
    const QDir classe(QStringLiteral("/sys/class/net"));
    for (const QString& placa : classe.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!QFileInfo::exists(classe.filePath(placa + QStringLiteral("/device")))) continue;
        const QString mac = PrimeiraLinha(classe.filePath(placa + QStringLiteral("/address")));
        if (mac.isEmpty() || mac == QLatin1String("00:00:00:00:00:00")) continue;
        if (!enderecos.contains(mac)) enderecos << mac;
    }
    enderecos.sort();
#endif
    return enderecos;
}

} // namespace

TIdentidadeMaquina IdentidadeDaMaquina()
{
    static const TIdentidadeMaquina verdadeira = [] {
        TIdentidadeMaquina i;
        i.Maquina = IdentificadorDoSistema();
        i.Rede = EnderecosDeRede();
        return i;
    }();
    const std::lock_guard<std::mutex> g(Trava());
    return Substituta() ? *Substituta() : verdadeira;
}

bool MesmaMaquina(const TIdentidadeMaquina& gravada, const TIdentidadeMaquina& atual)
{
    const bool comSistema = !gravada.Maquina.isEmpty() && !atual.Maquina.isEmpty();
    if (comSistema && gravada.Maquina != atual.Maquina) return false;
    // Imagens clonadas às vezes levam o mesmo identificador do sistema: a
    // placa de rede gravada precisa ainda estar nesta máquina.
    const bool comRede = !gravada.Rede.isEmpty() && !atual.Rede.isEmpty();
    if (comRede) {
        bool achou = false;
        for (const QString& mac : gravada.Rede) achou = achou || atual.Rede.contains(mac);
        if (!achou) return false;
    }
    return comSistema || comRede;
}

void SubstituiIdentidadeDaMaquina(const std::optional<TIdentidadeMaquina>& identidade)
{
    const std::lock_guard<std::mutex> g(Trava());
    Substituta() = identidade;
}
