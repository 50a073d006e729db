// TQuorApi: arquivos mantidos em dia com o serviço (tabelas de referência,
// schemas, relatórios, arquivos do Firebird e do libxml2) e a atualização do
// executável.
#include "data/QuorApi.h"

#include "data/QuorConfig.h"
#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "platform/PastaPrograma.h"
#include "data/QuorConfigPapel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Goes into Local() with the method name and source line as the prefix of the errors raised here.
// InstalaSchemas and InstalaReports are the two places in these functions that build such an error
// themselves.
const QString ClasseQuorApiArquivos = QStringLiteral("TQuorApi");
const QString CR = QuebraMensagem;
// Both prefixes end in "/", so a file name is appended as it is. The same name after either one
// gives the file or its published SHA-1: "/api/download/NCMs.txt" and
// "/api/download/hash/NCMs.txt".
const QString RotaDownload = QStringLiteral("/api/download/");
const QString RotaHash = QStringLiteral("/api/download/hash/");

// Takes a path in the ".\" form used all over these lists and resolves it with CaminhoPrograma
// before testing it, so callers pass the short form and not a resolved one.
bool Existe(const QString& relativo)
{
    return QFileInfo::exists(CaminhoPrograma(relativo));
}

// A file already gone is fine, and the result of the removal is dropped: a file that is in use
// stays on disk and the caller carries on. Cleanup can therefore run any number of times.
void ApagaSeExiste(const QString& relativo)
{
    const QString c = CaminhoPrograma(relativo);
    if (QFileInfo::exists(c)) QFile::remove(c);
}

// Remove a pasta quando ela existe e está vazia.
void RemovePastaVazia(const QString& relativo)
{
    const QString c = CaminhoPrograma(relativo);
    // QDir::rmdir refuses a folder that still has content, so anything beyond the files the
    // callers deleted keeps its folder.
    if (QFileInfo(c).isDir()) QDir().rmdir(c);
}

// Without a configuration object the setting comes back empty, and the folder functions that
// receive it decide what an empty setting means.
QString SchemasConfigurados()
{
    const std::shared_ptr<IConfigFiscal> config = PapelDoConfig<IConfigFiscal>();
    return config ? config->GetNFLocalSchemas() : QString();
}

// Arquivos do servidor embarcado do Windows.
const QStringList ArquivosTzdata = {
    QStringLiteral(".\\tzdata\\ids.dat"), QStringLiteral(".\\tzdata\\metaZones.res"),
    QStringLiteral(".\\tzdata\\timezoneTypes.res"), QStringLiteral(".\\tzdata\\windowsZones.res"),
    QStringLiteral(".\\tzdata\\zoneinfo64.res")};
// Works as the marker of the installed mode: PreparaFirebirdInstalado downloads again whenever
// this exact file is missing. If the package brings an installer with another name, this constant
// has to change too, or each check repeats the download.
const QString InstaladorFirebird = QStringLiteral(".\\data\\Firebird-5.0.4.1812-0-windows-x86.exe");

}  // namespace

// ---------------------------------------------------------------------------
// Arquivos de referência, schemas e relatórios

bool TQuorApi::BaixaSeDiferente(const QString& ARota, const QString& ALocal)
{
    // Taken from the route and not from the local path, because this name also builds the hash
    // route and is what goes into FalhasDownload.
    const QString nome = UltimoElemento(ARota);
    // Records the file name and returns false, so each failing branch can end in a single return.
    // The plain return false further down, for a file already up to date, adds nothing to the
    // list; that is how a caller tells the two cases apart.
    const auto falhou = [this, &nome] {
        FalhasDownload << nome;
        return false;
    };
    try {
        const QString local = CaminhoPrograma(ALocal);
        Reporta(1, 0, QStringLiteral("Verificando atualizações..."), nome);

        QString hashLocal;
        if (QFileInfo::exists(local)) {
            // A local file that can't be read counts as different: the hash stays empty, never
            // equals the published one, and a new copy is fetched.
            try {
                hashLocal = Tools->ExtraiSha1(local);
            } catch (const std::exception&) {
                hashLocal.clear();
            }
        }

        QString hashServidor;
        try {
            API_HASH(RotaHash + nome, hashServidor);
        } catch (const std::exception&) {
            return falhou();
        }
        // Returns true only when a new file was put in place, so an equal hash ends here. An empty
        // answer from the service also ends here, without being listed as a failure. The
        // comparison is of exact text, upper and lower case included.
        if (hashServidor.isEmpty() || hashServidor == hashLocal) return false;

        // The download goes to a neighbour of the final file, for example NCMs.txt.tmp, so the
        // copy in use stays untouched until API_DOWNLOAD has finished without raising.
        const QString tmp = local + QStringLiteral(".tmp");
        try {
            API_DOWNLOAD(ARota, tmp, hashServidor, false);
        } catch (const std::exception&) {
            if (QFileInfo::exists(tmp)) QFile::remove(tmp);
            return falhou();
        }
        // QFile::rename doesn't overwrite, so the old file has to leave first. If it can't be
        // removed, the old copy stays in use and the temporary one is discarded.
        if (QFileInfo::exists(local) && !QFile::remove(local)) {
            QFile::remove(tmp);
            return falhou();
        }
        // The right side runs only when the rename fails, so a success returns true without
        // touching FalhasDownload.
        return QFile::rename(tmp, local) || falhou();
    } catch (const std::exception&) {
        return falhou();
    }
}

// This and the functions below only pair a published name with its place under ".\data"; the
// comparison, the exchange and the failure list belong to BaixaSeDiferente.
bool TQuorApi::BaixaMunicipios()
{
    return BaixaSeDiferente(RotaDownload + QStringLiteral("municipios.csv"), QStringLiteral(".\\data\\municipios.csv"));
}

bool TQuorApi::BaixaNCM()
{
    return BaixaSeDiferente(RotaDownload + QStringLiteral("NCMs.txt"), QStringLiteral(".\\data\\NCMs.txt"));
}

bool TQuorApi::BaixaIBPT()
{
    return BaixaSeDiferente(RotaDownload + QStringLiteral("ibpt.csv"), QStringLiteral(".\\data\\ibpt.csv"));
}

bool TQuorApi::BaixaCEST()
{
    return BaixaSeDiferente(RotaDownload + QStringLiteral("cest.csv"), QStringLiteral(".\\data\\cest.csv"));
}

bool TQuorApi::BaixaANP()
{
    return BaixaSeDiferente(RotaDownload + QStringLiteral("anp.csv"), QStringLiteral(".\\data\\anp.csv"));
}

bool TQuorApi::BaixaCBENEF()
{
    return BaixaSeDiferente(RotaDownload + QStringLiteral("cbenef.txt"), QStringLiteral(".\\data\\cbenef.txt"));
}

bool TQuorApi::BaixaCFOP()
{
    return BaixaSeDiferente(RotaDownload + QStringLiteral("CFOP.txt"), QStringLiteral(".\\data\\CFOP.txt"));
}

bool TQuorApi::BaixaCENQ_IPI()
{
    return BaixaSeDiferente(RotaDownload + QStringLiteral("cEnq_IPI.csv"), QStringLiteral(".\\data\\cEnq_IPI.csv"));
}

bool TQuorApi::BaixaCCLASSTRIB()
{
    return BaixaSeDiferente(RotaDownload + QStringLiteral("cclasstrib.csv"),
                            QStringLiteral(".\\data\\cclasstrib.csv"));
}

bool TQuorApi::BaixaContabilidades()
{
    return BaixaSeDiferente(RotaDownload + QStringLiteral("Contabilidade.txt"),
                            QStringLiteral(".\\data\\Contabilidade.txt"));
}

// Updates only the package. The .xsd files change when InstalaSchemas runs, so a true result here
// is the cue to call it.
bool TQuorApi::BaixaSchemas()
{
    return BaixaSeDiferente(RotaDownload + QStringLiteral("Schemas.zip"), QStringLiteral(".\\data\\Schemas.zip"));
}

bool TQuorApi::BaixaReports()
{
    return BaixaSeDiferente(RotaDownload + QStringLiteral("report.zip"), QStringLiteral(".\\data\\report.zip"));
}

// Counts .xsd files directly in the folder, not in subfolders. A folder that doesn't exist gives
// an empty list too, so it also counts as absent.
bool TQuorApi::SchemasAusentes()
{
    return QDir(PastaDeSchemasNFe(SchemasConfigurados())).entryList({QStringLiteral("*.xsd")}, QDir::Files).isEmpty();
}

void TQuorApi::InstalaSchemas()
{
    const QString pacote = CaminhoPrograma(QStringLiteral(".\\data\\Schemas.zip"));
    // No package means nothing to install, and that is not an error. A caller that needs the
    // schemas must check SchemasAusentes afterwards.
    if (!QFileInfo::exists(pacote)) return;
    const QString destino = PastaDeSchemas(SchemasConfigurados());
    // mkpath also returns true for a folder that already exists, so reinstalling over an older set
    // passes here.
    if (!QDir().mkpath(destino)) {
        throw EQuor(Local(ClasseQuorApiArquivos, QStringLiteral("InstalaSchemas"), __LINE__) + CR +
                    QStringLiteral("Não foi possível criar a pasta de schemas: ") + destino + QStringLiteral("!"));
    }
    // The package stays on disk after unpacking. BaixaSeDiferente compares its SHA-1 with the
    // published one, so deleting it would force a new download at the next check.
    Tools->Descompacta(pacote, destino, Progresso);
}

// Same test as SchemasAusentes, here with .lrf files in the fixed ".\report" folder; a missing
// folder counts as absent.
bool TQuorApi::ReportsAusentes()
{
    return QDir(CaminhoPrograma(QStringLiteral(".\\report"))).entryList({QStringLiteral("*.lrf")}, QDir::Files).isEmpty();
}

void TQuorApi::InstalaReports()
{
    const QString pacote = CaminhoPrograma(QStringLiteral(".\\data\\report.zip"));
    if (!QFileInfo::exists(pacote)) return;
    if (!QDir().mkpath(CaminhoPrograma(QStringLiteral(".\\report")))) {
        throw EQuor(Local(ClasseQuorApiArquivos, QStringLiteral("InstalaReports"), __LINE__) + CR +
                    QStringLiteral("Não foi possível criar a pasta de relatórios: .\\report!"));
    }
    // O pacote traz os modelos numa pasta "report": vão para ".\report".
    Tools->Descompacta(pacote, PastaPrograma(), Progresso);
}

// ---------------------------------------------------------------------------
// Bibliotecas do libxml2 e arquivos do Firebird. No Linux vêm dos pacotes do
// sistema: nada é baixado nem apagado (a plataforma informa que não precisa).

void TQuorApi::VerificaDLLs()
{
    if (!BaixaArquivosDaPlataforma) return;
    static const QStringList dlls = {QStringLiteral("libexslt.dll"), QStringLiteral("libiconv.dll"),
                                     QStringLiteral("libxml2.dll"), QStringLiteral("libxslt.dll")};
    // One missing library is enough to fetch the whole package, and the return stops the loop so
    // that several missing ones don't repeat the download.
    for (const QString& d : dlls) {
        if (!Existe(d)) {
            API_DOWNLOAD(RotaDownload + QStringLiteral("dlls.zip"), CaminhoPrograma(QStringLiteral(".\\dlls.zip")),
                         QString(), true);
            return;
        }
    }
}

bool TQuorApi::VerificaArquivosFirebird()
{
    const std::shared_ptr<IConfigBanco> config = PapelDoConfig<IConfigBanco>();
    // Without a configuration the type is 0, the embedded server.
    const int tipo = config ? int(config->GetTipoConexao()) : 0;
    // Tested before the platform, so an unknown type gives false on Linux as well. It also leaves
    // only 2 and 3 for the default branch below, and both use the network client.
    if (tipo < 0 || tipo > 3) return false;
    if (!BaixaArquivosDaPlataforma) {
        // Os arquivos do Firebird vêm dos pacotes do sistema: não há o que
        // baixar (quem confere a presença é a camada de arquivos do Firebird).
        return true;
    }
    switch (tipo) {
    case 0: return PreparaFirebirdEmbarcado();
    case 1: return PreparaFirebirdInstalado();
    default: return PreparaFirebirdRede();
    }
}

// The three package downloads raise on failure. The Prepara functions ignore the bool they return
// and rely on that exception to stop before deleting anything.
bool TQuorApi::BaixaFirebirdEmbarcado()
{
    return API_DOWNLOAD(RotaDownload + QStringLiteral("FB504-embarcado.zip"),
                        CaminhoPrograma(QStringLiteral(".\\FB504-embarcado.zip")), QString(), true);
}

bool TQuorApi::BaixaFirebirdRede()
{
    return API_DOWNLOAD(RotaDownload + QStringLiteral("FB504-rede.zip"),
                        CaminhoPrograma(QStringLiteral(".\\FB504-rede.zip")), QString(), true);
}

bool TQuorApi::BaixaFirebirdInstalador()
{
    return API_DOWNLOAD(RotaDownload + QStringLiteral("FB504-install.zip"),
                        CaminhoPrograma(QStringLiteral(".\\data\\FB504-install.zip")), QString(), true);
}

bool TQuorApi::PreparaFirebirdEmbarcado()
{
    QStringList arquivos = {QStringLiteral(".\\plugins\\engine13.dll")};
    arquivos << ArquivosTzdata;
    arquivos << QStringList{QStringLiteral(".\\fbclient.dll"),   QStringLiteral(".\\firebird.conf"),
                            QStringLiteral(".\\firebird.msg"),   QStringLiteral(".\\gbak.exe"),
                            QStringLiteral(".\\gfix.exe"),       QStringLiteral(".\\icudt63.dll"),
                            QStringLiteral(".\\icudt63l.dat"),   QStringLiteral(".\\icuin63.dll"),
                            QStringLiteral(".\\icuuc63.dll"),    QStringLiteral(".\\isql.exe"),
                            QStringLiteral(".\\msvcp140.dll"),   QStringLiteral(".\\plugins.conf"),
                            QStringLiteral(".\\vcruntime140.dll"), QStringLiteral(".\\zlib1.dll"),
                            QStringLiteral(".\\ib_util.dll"),    QStringLiteral(".\\msvcp140_1.dll"),
                            QStringLiteral(".\\intl\\fbintl.dll"), QStringLiteral(".\\intl\\fbintl.conf")};
    // The first missing file brings the complete package, so the order of the list doesn't matter.
    // A new file of the embedded server must be added here, or its absence goes unnoticed.
    for (const QString& a : arquivos) {
        if (!Existe(a)) {
            BaixaFirebirdEmbarcado();
            break;
        }
    }
    // Reached only when the embedded files were present or their download didn't raise; the
    // installer belongs to the other mode.
    ApagaSeExiste(InstaladorFirebird);
    return true;
}

bool TQuorApi::PreparaFirebirdInstalado()
{
    // Comes before the deletions: if the download raises, the files of the previous mode are still
    // there.
    if (!Existe(InstaladorFirebird)) BaixaFirebirdInstalador();
    QStringList apagar = {QStringLiteral(".\\plugins\\engine13.dll")};
    apagar << ArquivosTzdata;
    // Unlike the network mode, this list includes fbclient.dll, so no local client library is left
    // in the program folder. gbak.exe, gfix.exe and isql.exe are not listed and stay.
    apagar << QStringList{QStringLiteral(".\\firebird.conf"), QStringLiteral(".\\icudt63.dll"),
                          QStringLiteral(".\\icudt63l.dat"), QStringLiteral(".\\icuin63.dll"),
                          QStringLiteral(".\\icuuc63.dll"),  QStringLiteral(".\\msvcp140.dll"),
                          QStringLiteral(".\\plugins.conf"), QStringLiteral(".\\vcruntime140.dll"),
                          QStringLiteral(".\\zlib1.dll"),    QStringLiteral(".\\fbclient.dll")};
    for (const QString& a : apagar) ApagaSeExiste(a);
    // Only after the deletions above can these folders be empty.
    RemovePastaVazia(QStringLiteral(".\\plugins"));
    RemovePastaVazia(QStringLiteral(".\\tzdata"));
    return true;
}

bool TQuorApi::PreparaFirebirdRede()
{
    // fbclient.dll alone decides the download. One left behind by the embedded mode is enough,
    // which is why it is kept out of the deletion list below.
    if (!Existe(QStringLiteral(".\\fbclient.dll"))) BaixaFirebirdRede();
    QStringList apagar = {QStringLiteral(".\\plugins\\engine13.dll")};
    apagar << ArquivosTzdata;
    apagar << QStringList{QStringLiteral(".\\firebird.conf"), QStringLiteral(".\\gbak.exe"),
                          QStringLiteral(".\\gfix.exe"),      QStringLiteral(".\\icudt63.dll"),
                          QStringLiteral(".\\icudt63l.dat"),  QStringLiteral(".\\icuin63.dll"),
                          QStringLiteral(".\\icuuc63.dll"),   QStringLiteral(".\\isql.exe"),
                          QStringLiteral(".\\msvcp140.dll"),  QStringLiteral(".\\plugins.conf"),
                          QStringLiteral(".\\vcruntime140.dll"), QStringLiteral(".\\zlib1.dll")};
    for (const QString& a : apagar) ApagaSeExiste(a);
    RemovePastaVazia(QStringLiteral(".\\plugins"));
    RemovePastaVazia(QStringLiteral(".\\tzdata"));
    ApagaSeExiste(InstaladorFirebird);
    return true;
}

// ---------------------------------------------------------------------------
// Atualização do programa

QString TQuorApi::PacoteSistema()
{
#ifdef Q_OS_WIN
    // The same name serves the hash route, the download route and the local file in
    // ".\atualizacao", so it must be exactly the published one.
    return QStringLiteral("Balvex.zip");
#else
    return QStringLiteral("Balvex-linux.zip");
#endif
}

QString TQuorApi::ExecutavelPacote()
{
#ifdef Q_OS_WIN
    // Must match the name inside the package, including case on Linux; AtualizaSistema gives up
    // when it doesn't find this file after unpacking.
    return QStringLiteral("Balvex.exe");
#else
    return QStringLiteral("balvex");
#endif
}

bool TQuorApi::ExisteAtualizacao()
{
    // Clears the result of an earlier check, so a failure below can't leave an old hash for
    // AtualizaSistema to use.
    HashAtualizacao.clear();
    ServicoAlcancado = true;
    Reporta(1, 0, QStringLiteral("Verificando atualizações..."), QStringLiteral("Sistema"));
    QString hash;
    // Sem rede a consulta não segura a partida: desiste no prazo curto.
    const long prazoAnterior = PrazoTotalMs;
    // PrazoTotalMs is shared by the requests of this object, so both the failure and the success
    // path put the previous value back. Otherwise a later package download would be limited to 4
    // seconds.
    PrazoTotalMs = PrazoVerificacaoAtualizacaoMs;
    try {
        API_HASH(RotaHash + PacoteSistema(), hash);
    } catch (const std::exception&) {
        PrazoTotalMs = prazoAnterior;
        // Sem pacote publicado o serviço respondeu (não há versão nova); sem
        // resposta, ou com uma resposta de erro, a procura não foi feita.
        ServicoAlcancado = UltimoStatusHttp == 404;
        return false;
    }
    PrazoTotalMs = prazoAnterior;
    const std::shared_ptr<IConfigManutencao> config = PapelDoConfig<IConfigManutencao>();
    const QString instalado = config ? config->GetHashSistema() : QString();
    // The saved value is the SHA-1 of the package, not of the executable, so it compares directly
    // with the published one. With nothing saved yet, any published hash counts as a new version.
    if (!hash.isEmpty() && hash != instalado) {
        HashAtualizacao = hash;
        return true;
    }
    return false;
}

// Deletes the two known files first, because the folder goes only when empty. Missing files are
// ignored, so it also serves after the executable has been moved out.
void TQuorApi::LimpaAtualizacao()
{
    ApagaSeExiste(QStringLiteral(".\\atualizacao\\") + PacoteSistema());
    ApagaSeExiste(QStringLiteral(".\\atualizacao\\") + ExecutavelPacote());
    RemovePastaVazia(QStringLiteral(".\\atualizacao"));
}

bool TQuorApi::AtualizaSistema()
{
    try {
        const QString executavel = CaminhoExecutavel;
        const QString backup = executavel + QStringLiteral(".old");
        // Takes the hash and clears the field, so each check authorises one attempt; a second call
        // doesn't reuse it.
        QString esperado = HashAtualizacao;
        HashAtualizacao.clear();
        LimpaAtualizacao();
        if (executavel.isEmpty()) return false;

        const QString pacote = CaminhoPrograma(QStringLiteral(".\\atualizacao\\") + PacoteSistema());
        try {
            API_DOWNLOAD(RotaDownload + PacoteSistema(), pacote, esperado, false);
        } catch (const std::exception&) {
            LimpaAtualizacao();
            return false;
        }
        // Called without a previous check, there is no hash to save later, so it is taken from the
        // package. This must happen before LimpaAtualizacao deletes it.
        if (esperado.isEmpty()) esperado = Tools->ExtraiSha1(pacote);

        try {
            Tools->Descompacta(pacote, CaminhoPrograma(QStringLiteral(".\\atualizacao")), Progresso);
        } catch (const std::exception&) {
            LimpaAtualizacao();
            return false;
        }
        const QString novo = CaminhoPrograma(QStringLiteral(".\\atualizacao\\") + ExecutavelPacote());
        // Confirms that the new executable exists before the current one is touched; up to here a
        // failure only requires clearing the folder.
        if (!QFileInfo(novo).isFile()) {
            LimpaAtualizacao();
            return false;
        }
#ifndef Q_OS_WIN
        // O zip não guarda a permissão de execução.
        QFile::setPermissions(novo, QFile::permissions(novo) | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                        QFileDevice::ExeOther | QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                        QFileDevice::ReadOther);
#endif
        Reporta(1, 1, QStringLiteral("Atualizando o sistema..."), QStringLiteral("Substituindo o executável"));

        if (QFileInfo::exists(backup)) QFile::remove(backup);
        // The running executable is renamed and not overwritten, since Windows allows the first
        // and refuses the second. After a success the ".old" copy remains until the next update
        // removes it.
        if (!MoveArquivo(executavel, backup)) {
            LimpaAtualizacao();
            return false;
        }
        if (!MoveArquivo(novo, executavel)) {
            // Nunca fica sem executável: o anterior volta ao lugar.
            MoveArquivo(backup, executavel);
            LimpaAtualizacao();
            return false;
        }
        const std::shared_ptr<IConfigManutencao> config = PapelDoConfig<IConfigManutencao>();
        // Saved only after the exchange worked. If it were saved earlier and the exchange failed,
        // ExisteAtualizacao would find equal hashes and stop offering the version that was never
        // installed.
        if (config) config->SetHashSistema(esperado);
        LimpaAtualizacao();
        return true;
    } catch (const std::exception&) {
        LimpaAtualizacao();
        return false;
    }
}
