/*
 * Keeps this machine's settings in memory and mirrors them in the [DADOS] section of Config.ini.
 * The constructor runs LeArquivo, which picks the encoding tables, writes the starting keys that
 * are missing and then fills the members read from the file. From then on the setters change the
 * member first and pass the new text to Grava, which opens the file, writes the pairs and saves
 * them in one go. Failures of the ini class leave here as EQuor, from loading and from saving
 * alike. Dates travel as a count of days and booleans as "1" or "0".
 */
#include "app/QuorConfig.h"

#include "platform/ArquivoIni.h"
#include "platform/PastaPrograma.h"

#include <QList>
#include <QPair>

namespace {

// The one section used for both reading and writing; the helpers below and Grava supply it, so
// callers pass just the key.
const QString Secao = QStringLiteral("DADOS");

// Chaves do Config.ini.
const QString kSenhaBanco = QStringLiteral("Senha Banco");
// These texts are the format of files already in use. If the text of a key listed in ChavesPartida
// changes, LeArquivo finds the new key missing and writes its default, and the value under the old
// key is no longer read.
const QString kIPServidorBanco = QStringLiteral("IP Servidor Banco");
const QString kPortaBanco = QStringLiteral("Porta Banco");
const QString kLocalBanco = QStringLiteral("Local Banco");
const QString kUsuarioBanco = QStringLiteral("Usuario Banco");
const QString kTipoConexao = QStringLiteral("Tipo Conexao");
const QString kLocalBackup = QStringLiteral("Local Backup");
const QString kBackupOnline = QStringLiteral("Backup Online");
const QString kAtualizarReports = QStringLiteral("Atualizar Reports");
const QString kTerminal = QStringLiteral("Terminal");
const QString kUltimoVendedor = QStringLiteral("Ultimo Vendedor");
const QString kUltimaVerificacaoTabelas = QStringLiteral("Ultima Verificacao Tabelas");
const QString kHashSistema = QStringLiteral("Hash Sistema");
const QString kTermicaImpressora = QStringLiteral("Termica Impressora");
const QString kTermicaColunas = QStringLiteral("Termica Colunas");
const QString kTermicaCortaPapel = QStringLiteral("Termica Corta Papel");
const QString kTermicaCondensada = QStringLiteral("Termica Condensada");
const QString kTermicaLinhasInicio = QStringLiteral("Termica Linhas Inicio");
const QString kTermicaLinhasFim = QStringLiteral("Termica Linhas Fim");
const QString kTermicaAbrirGaveta = QStringLiteral("Termica Abrir Gaveta");
const QString kTermicaSemAcento = QStringLiteral("Termica Sem Acento");
const QString kEtiquetaModelo = QStringLiteral("Etiqueta Modelo");
const QString kEtiquetaImpressora = QStringLiteral("Etiqueta Impressora");
const QString kEtiquetaPapel = QStringLiteral("Etiqueta Papel");
const QString kEtiquetaAjusteX = QStringLiteral("Etiqueta Ajuste X");
const QString kEtiquetaAjusteY = QStringLiteral("Etiqueta Ajuste Y");
const QString kFiltroGrupo = QStringLiteral("Filtro Produto Grupo");
const QString kFiltroOrdenarPor = QStringLiteral("Filtro Produto Ordenar Por");
const QString kFiltroOrdem = QStringLiteral("Filtro Produto Ordem");
const QString kFiltroEstoque = QStringLiteral("Filtro Produto Estoque");
const QString kEtiquetaAbaTopo = QStringLiteral("Etiqueta Aba Topo");
const QString kCaixaEmitirDocumento = QStringLiteral("Caixa Emitir Documento");
const QString kUltimaPasta = QStringLiteral("Ultima Pasta");
const QString kUltimaPastaExportacao = QStringLiteral("Ultima Pasta Exportacao");
const QString kNFCertificadoA1 = QStringLiteral("NF Certificado A1");
const QString kNFLocalSchemas = QStringLiteral("NF Local Schemas");
const QString kNFLogoNFe = QStringLiteral("NF Logo NFe");
const QString kNFLocalArquivos = QStringLiteral("NF Local Arquivos");
const QString kNFLocalExportXML = QStringLiteral("NF Local Export XML");
const QString kNFLocalExportModelos = QStringLiteral("NF Local Export Modelos");
const QString kNFSerialWindows = QStringLiteral("NF Serial Windows");
const QString kNFCertificadoVencimento = QStringLiteral("NF Certificado Vencimento");
// Chaves que só existem quando alguém as põe no arquivo.
const QString kChaveCodificacao = QStringLiteral("Chave Codificacao");
const QString kSenhaSuporte = QStringLiteral("Senha Suporte");

// Chaves gravadas com o padrão na criação quando faltam, nesta ordem.
// "Senha Banco" (a primeira) tem o padrão cifrado calculado na hora.
struct TChavePartida {
    // Points at the constant above instead of repeating its text, so the key that is seeded and
    // the key that is read cannot drift apart.
    const QString* chave;
    // nullptr and "" are different here: "" seeds an empty value, while nullptr tells LeArquivo to
    // write the encoded default password. A nullptr on another key would put that password there.
    const char* padrao;
};
// Each default here is repeated as the fallback of the matching read in LeArquivo, so a change has
// to be made in both places. Otherwise a missing key and an unreadable one would give different
// values.
const TChavePartida ChavesPartida[] = {
    {&kSenhaBanco, nullptr},
    {&kIPServidorBanco, ""},
    {&kPortaBanco, "0"},
    {&kLocalBanco, ".\\DB.fdb"},
    {&kUsuarioBanco, "sysdba"},
    {&kTipoConexao, "0"},
    {&kLocalBackup, ".\\bkp"},
    {&kBackupOnline, "0"},
    {&kAtualizarReports, "1"},
    {&kTerminal, "1"},
    {&kUltimoVendedor, "0"},
    {&kUltimaVerificacaoTabelas, "0"},
    {&kHashSistema, ""},
    {&kTermicaImpressora, ""},
    {&kTermicaColunas, "48"},
    {&kTermicaCortaPapel, "1"},
    {&kTermicaCondensada, "0"},
    {&kTermicaLinhasInicio, "0"},
    {&kTermicaLinhasFim, "5"},
    {&kTermicaAbrirGaveta, "0"},
    {&kTermicaSemAcento, "0"},
    {&kEtiquetaModelo, "40"},
    {&kEtiquetaImpressora, ""},
    {&kEtiquetaPapel, ""},
    {&kEtiquetaAjusteX, "0"},
    {&kEtiquetaAjusteY, "0"},
    {&kFiltroGrupo, "0"},
    {&kFiltroOrdenarPor, "1"},
    {&kFiltroOrdem, "1"},
    {&kFiltroEstoque, "0"},
};

QString LeTexto(const TArquivoIni& ini, const QString& chave, const QString& padrao)
{
    return ini.LeTexto(Secao, chave, padrao);
}

// Inteiro decimal; ausente, vazio ou ilegível dá o padrão.
int LeInteiro(const TArquivoIni& ini, const QString& chave, int padrao)
{
    if (!ini.ExisteChave(Secao, chave)) return padrao;
    bool ok = false;
    // The whole text has to be a number: "48" gives 48 and "-3" gives -3, but "48 col" or "0x10"
    // clears ok and the default is returned.
    const int valor = ini.LeTexto(Secao, chave).toInt(&ok, 10);
    return ok ? valor : padrao;
}

// Verdadeiro quando o primeiro caractere é "1"; ausente ou vazio dá o padrão.
bool LeBooleano(const TArquivoIni& ini, const QString& chave, bool padrao)
{
    const QString valor = ini.LeTexto(Secao, chave);
    if (valor.isEmpty()) return padrao;
    // Only the first character counts, so "1" and "10" are true. Text such as "true" or "S" is
    // false, even when the default is true, because the default covers only the empty case.
    return valor.at(0) == QLatin1Char('1');
}

// Sem os brancos e caracteres de controle (abaixo de 33) das pontas.
QString Apara(const QString& texto)
{
    int ini = 0;
    int fim = texto.size();
    while (ini < fim && texto[ini].unicode() < 33) ++ini;
    while (fim > ini && texto[fim - 1].unicode() < 33) --fim;
    // When the text is all blanks, ini has reached fim and the result is empty. Inner blanks stay:
    // "  a b " becomes "a b".
    return texto.mid(ini, fim - ini);
}

QString TextoBooleano(bool valor)
{
    return valor ? QStringLiteral("1") : QStringLiteral("0");
}

// Day zero of the stored dates: 1 is 31/12/1899, 2 is 01/01/1900 and 45292 is 01/01/2024. Moving
// it would shift the dates already saved in the files.
const QDate DataBase(1899, 12, 30);

} // namespace

bool CSTComReducao(uint16_t cst)
{
    return cst == 200 || cst == 515;
}

// LeArquivo and Grava both take the path from here, so what is saved is read back from the same
// place.
QString TConfig::CaminhoArquivo()
{
    return CaminhoPrograma(QStringLiteral(".\\Config.ini"));
}

QString TConfig::SenhaBancoPadrao()
{
    return QStringLiteral("masterkey");
}

// The result is at midnight, since the count carries no time. Zero gives 30/12/1899, which is a
// valid date, so isValid() does not reveal a date that was never set.
QDateTime TConfig::DiasParaData(int dias)
{
    return QDateTime(DataBase.addDays(dias), QTime(0, 0));
}

int TConfig::DataParaDias(const QDateTime& data)
{
    // An invalid date is stored as 0 and therefore comes back from DiasParaData as 30/12/1899, not
    // as invalid.
    if (!data.isValid()) return 0;
    // Only the calendar day counts: 00:00 and 23:59 of 01/01/2024 both give 45292. Days before the
    // base come out negative.
    return int(DataBase.daysTo(data.date()));
}

// Only EArquivoIni is translated into EQuor, with the place and the ini message added; other
// exceptions pass through unchanged. In either case the construction fails and no half-loaded
// object remains.
TConfig::TConfig()
{
    try {
        LeArquivo();
    } catch (const EArquivoIni& e) {
        throw EQuor(Local(QStringLiteral("TConfig"), QStringLiteral("Create"), __LINE__) + QuebraMensagem +
                    QStringLiteral("Erro ao carregar as configurações desta máquina!") + QuebraMensagem +
                    QStringLiteral("Erro: ") + e.Mensagem());
    }
}

TConfig::~TConfig() = default;

// The order matters: encoding tables first, then the missing keys, then the reads. The default
// password depends on the tables, and the reads should see the keys just written.
void TConfig::LeArquivo()
{
    TArquivoIni ini(CaminhoArquivo());

    // As tabelas de codificação vêm antes: a senha padrão do banco é gravada com elas.
    m_chaveCodificacao = TChaveCodificacao::DeTexto(LeTexto(ini, kChaveCodificacao, QString()))
                             .value_or(TChaveCodificacao::Padrao());
    // Computed on each load because it serves twice, as the value seeded for "Senha Banco" and as
    // the fallback when that key is read. It is encoded, as m_senhaBanco is expected to be.
    const QString senhaPadrao = CodificaComChave(SenhaBancoPadrao(), m_chaveCodificacao);

    bool gravar = false;
    for (const TChavePartida& p : ChavesPartida) {
        // A key that is already there is never overwritten. This also means that a stored password
        // is not encoded again when "Chave Codificacao" changes.
        if (ini.ExisteChave(Secao, *p.chave)) continue;
        ini.GravaTexto(Secao, *p.chave, p.padrao ? QString::fromLatin1(p.padrao) : senhaPadrao);
        gravar = true;
    }
    // One save covers all the keys added, and a file that already has the full set is not
    // rewritten at start-up.
    if (gravar) ini.Salva();

    // With the keys seeded, the fallbacks below matter mainly for values that cannot be read.
    // "Termica Colunas" holding "abc" gives 48 in memory, while the file keeps "abc" until the
    // setter is called.
    m_senhaBanco = LeTexto(ini, kSenhaBanco, senhaPadrao);
    m_ipServidorBanco = LeTexto(ini, kIPServidorBanco, QString());
    m_portaBanco = LeInteiro(ini, kPortaBanco, 0);
    m_localBanco = LeTexto(ini, kLocalBanco, QStringLiteral(".\\DB.fdb"));
    m_usuarioBanco = LeTexto(ini, kUsuarioBanco, QStringLiteral("sysdba"));
    // A number outside 0 to 3 also ends as tcEmbarcado, so a value such as 7 does not stop the
    // load.
    m_tipoConexao = InteiroParaTipoConexao(LeInteiro(ini, kTipoConexao, 0));
    m_localBackup = LeTexto(ini, kLocalBackup, QStringLiteral(".\\bkp"));
    m_backupOnline = LeBooleano(ini, kBackupOnline, false);
    m_atualizarReports = LeBooleano(ini, kAtualizarReports, true);
    m_terminal = LeInteiro(ini, kTerminal, 1);
    m_ultimoVendedor = LeInteiro(ini, kUltimoVendedor, 0);
    m_ultimaVerificacaoTabelas = DiasParaData(LeInteiro(ini, kUltimaVerificacaoTabelas, 0));
    m_hashSistema = LeTexto(ini, kHashSistema, QString());
    m_termicaImpressora = LeTexto(ini, kTermicaImpressora, QString());
    m_termicaColunas = LeInteiro(ini, kTermicaColunas, 48);
    m_termicaCortaPapel = LeBooleano(ini, kTermicaCortaPapel, true);
    m_termicaCondensada = LeBooleano(ini, kTermicaCondensada, false);
    m_termicaLinhasInicio = LeInteiro(ini, kTermicaLinhasInicio, 0);
    m_termicaLinhasFim = LeInteiro(ini, kTermicaLinhasFim, 5);
    m_termicaAbrirGaveta = LeBooleano(ini, kTermicaAbrirGaveta, false);
    m_termicaSemAcento = LeBooleano(ini, kTermicaSemAcento, false);
    m_etiquetaModelo = LeInteiro(ini, kEtiquetaModelo, 40);
    m_etiquetaImpressora = LeTexto(ini, kEtiquetaImpressora, QString());
    m_etiquetaPapel = LeTexto(ini, kEtiquetaPapel, QString());
    m_etiquetaAjusteX = LeInteiro(ini, kEtiquetaAjusteX, 0);
    m_etiquetaAjusteY = LeInteiro(ini, kEtiquetaAjusteY, 0);
    m_filtroProduto.Grupo = LeInteiro(ini, kFiltroGrupo, 0);
    m_filtroProduto.OrdenarPor = LeInteiro(ini, kFiltroOrdenarPor, 1);
    m_filtroProduto.Ordem = LeInteiro(ini, kFiltroOrdem, 1);
    m_filtroProduto.Estoque = LeInteiro(ini, kFiltroEstoque, 0);
    // From here on the keys are not in ChavesPartida. Their defaults live only in memory, and
    // loading does not create them in the file.
    m_etiquetaAbaTopo = LeBooleano(ini, kEtiquetaAbaTopo, true);
    m_caixaEmitirDocumento = LeInteiro(ini, kCaixaEmitirDocumento, 0);
    m_ultimaPasta = LeTexto(ini, kUltimaPasta, QString());
    m_ultimaPastaExportacao = LeTexto(ini, kUltimaPastaExportacao, QString());
    m_nfCertificadoA1 = LeTexto(ini, kNFCertificadoA1, QStringLiteral(".\\cert.pfx"));
    m_nfLocalSchemas = LeTexto(ini, kNFLocalSchemas, QStringLiteral(".\\schemas"));
    m_nfLogoNFe = LeTexto(ini, kNFLogoNFe, QStringLiteral(".\\logoNFE.png"));
    m_nfLocalArquivos = LeTexto(ini, kNFLocalArquivos, QStringLiteral(".\\XMLs"));
    m_nfLocalExportXML = LeTexto(ini, kNFLocalExportXML, QString());
    m_nfLocalExportModelos = LeTexto(ini, kNFLocalExportModelos, QStringLiteral("55,65"));
    m_nfSerialWindows = LeTexto(ini, kNFSerialWindows, QString());
    m_nfCertificadoVencimento = DiasParaData(LeInteiro(ini, kNFCertificadoVencimento, 0));
    m_senhaSuporte = LeTexto(ini, kSenhaSuporte, QString());
}

// Takes a list so that settings that belong together share one opening and one save. The setters
// assign their members before calling it, so when it throws EQuor the memory already holds the new
// value.
void TConfig::Grava(const QList<QPair<QString, QString>>& chaves)
{
    try {
        TArquivoIni ini(CaminhoArquivo());
        for (const auto& c : chaves) ini.GravaTexto(Secao, c.first, c.second);
        ini.Salva();
    } catch (const EArquivoIni& e) {
        throw EQuor(Local(QStringLiteral("TConfig"), QStringLiteral("Grava"), __LINE__) + QuebraMensagem +
                    QStringLiteral("Erro ao gravar as configurações desta máquina!") + QuebraMensagem +
                    QStringLiteral("Erro: ") + e.Mensagem());
    }
}

void TConfig::GravaTexto(const QString& chave, const QString& valor)
{
    Grava({{chave, valor}});
}

void TConfig::GravaInteiro(const QString& chave, int valor)
{
    Grava({{chave, QString::number(valor)}});
}

// Writes the "1" or "0" that LeBooleano recognises by its first character.
void TConfig::GravaBooleano(const QString& chave, bool valor)
{
    Grava({{chave, TextoBooleano(valor)}});
}

// Trims once and uses the result for both memory and file, so the getter gives the same text
// before and after a restart. It may differ from what the caller passed. The other setters that
// call Apara follow the same pattern.
void TConfig::SetLocalBackup(const QString& valor)
{
    m_localBackup = Apara(valor);
    GravaTexto(kLocalBackup, m_localBackup);
}

void TConfig::SetBackupOnline(bool valor)
{
    m_backupOnline = valor;
    GravaBooleano(kBackupOnline, valor);
}

void TConfig::SetAtualizarReports(bool valor)
{
    m_atualizarReports = valor;
    GravaBooleano(kAtualizarReports, valor);
}

// The number is stored as given, with no range check, as in the other integer setters; limits are
// up to the caller.
void TConfig::SetTerminal(int valor)
{
    m_terminal = valor;
    GravaInteiro(kTerminal, valor);
}

void TConfig::SetUltimoVendedor(int valor)
{
    m_ultimoVendedor = valor;
    GravaInteiro(kUltimoVendedor, valor);
}

void TConfig::SetUltimaVerificacaoTabelas(const QDateTime& valor)
{
    // A memória fica com a data e a hora; o arquivo só com o dia.
    m_ultimaVerificacaoTabelas = valor;
    // After a restart the getter gives midnight: 01/01/2024 14:30 is saved as 45292 and read back
    // as 01/01/2024 00:00. An invalid date is saved as 0.
    GravaInteiro(kUltimaVerificacaoTabelas, DataParaDias(valor));
}

// Stored exactly as received, without the trimming that the other text setters do.
void TConfig::SetHashSistema(const QString& valor)
{
    m_hashSistema = valor;
    GravaTexto(kHashSistema, valor);
}

void TConfig::SetTermicaImpressora(const QString& valor)
{
    m_termicaImpressora = Apara(valor);
    GravaTexto(kTermicaImpressora, m_termicaImpressora);
}

void TConfig::SetTermicaColunas(int valor)
{
    m_termicaColunas = valor;
    GravaInteiro(kTermicaColunas, valor);
}

void TConfig::SetTermicaCortaPapel(bool valor)
{
    m_termicaCortaPapel = valor;
    GravaBooleano(kTermicaCortaPapel, valor);
}

void TConfig::SetTermicaCondensada(bool valor)
{
    m_termicaCondensada = valor;
    GravaBooleano(kTermicaCondensada, valor);
}

void TConfig::SetTermicaLinhasInicio(int valor)
{
    m_termicaLinhasInicio = valor;
    GravaInteiro(kTermicaLinhasInicio, valor);
}

void TConfig::SetTermicaLinhasFim(int valor)
{
    m_termicaLinhasFim = valor;
    GravaInteiro(kTermicaLinhasFim, valor);
}

void TConfig::SetTermicaAbrirGaveta(bool valor)
{
    m_termicaAbrirGaveta = valor;
    GravaBooleano(kTermicaAbrirGaveta, valor);
}

void TConfig::SetTermicaSemAcento(bool valor)
{
    m_termicaSemAcento = valor;
    GravaBooleano(kTermicaSemAcento, valor);
}

void TConfig::SetEtiquetaModelo(int valor)
{
    m_etiquetaModelo = valor;
    GravaInteiro(kEtiquetaModelo, valor);
}

void TConfig::SetEtiquetaImpressora(const QString& valor)
{
    m_etiquetaImpressora = Apara(valor);
    GravaTexto(kEtiquetaImpressora, m_etiquetaImpressora);
}

void TConfig::SetEtiquetaPapel(const QString& valor)
{
    m_etiquetaPapel = Apara(valor);
    GravaTexto(kEtiquetaPapel, m_etiquetaPapel);
}

// Negative adjustments survive the round trip, since LeInteiro accepts the sign.
void TConfig::SetEtiquetaAjusteX(int valor)
{
    m_etiquetaAjusteX = valor;
    GravaInteiro(kEtiquetaAjusteX, valor);
}

void TConfig::SetEtiquetaAjusteY(int valor)
{
    m_etiquetaAjusteY = valor;
    GravaInteiro(kEtiquetaAjusteY, valor);
}

// This key is not seeded at start-up, so the first call here is what puts it in the file.
void TConfig::SetEtiquetaAbaTopo(bool valor)
{
    m_etiquetaAbaTopo = valor;
    GravaBooleano(kEtiquetaAbaTopo, valor);
}

// The four fields go in a single Grava, so the file is saved once for the whole filter. Nothing is
// compared here; a caller that wants to avoid a needless write can ask FiltroProdutoMudou first.
void TConfig::SetFiltroProduto(const TFiltroProduto& valor)
{
    m_filtroProduto = valor;
    Grava({{kFiltroGrupo, QString::number(valor.Grupo)},
           {kFiltroOrdenarPor, QString::number(valor.OrdenarPor)},
           {kFiltroOrdem, QString::number(valor.Ordem)},
           {kFiltroEstoque, QString::number(valor.Estoque)}});
}

void TConfig::SetCaixaEmitirDocumento(int valor)
{
    m_caixaEmitirDocumento = valor;
    GravaInteiro(kCaixaEmitirDocumento, valor);
}

void TConfig::SetUltimaPasta(const QString& valor)
{
    m_ultimaPasta = Apara(valor);
    GravaTexto(kUltimaPasta, m_ultimaPasta);
}

void TConfig::SetUltimaPastaExportacao(const QString& valor)
{
    m_ultimaPastaExportacao = Apara(valor);
    GravaTexto(kUltimaPastaExportacao, m_ultimaPastaExportacao);
}

void TConfig::SetNFCertificadoA1(const QString& valor)
{
    m_nfCertificadoA1 = Apara(valor);
    GravaTexto(kNFCertificadoA1, m_nfCertificadoA1);
}

void TConfig::SetNFLocalSchemas(const QString& valor)
{
    m_nfLocalSchemas = Apara(valor);
    GravaTexto(kNFLocalSchemas, m_nfLocalSchemas);
}

void TConfig::SetNFLogoNFe(const QString& valor)
{
    m_nfLogoNFe = Apara(valor);
    GravaTexto(kNFLogoNFe, m_nfLogoNFe);
}

void TConfig::SetNFLocalArquivos(const QString& valor)
{
    m_nfLocalArquivos = Apara(valor);
    GravaTexto(kNFLocalArquivos, m_nfLocalArquivos);
}

void TConfig::SetNFLocalExportXML(const QString& valor)
{
    m_nfLocalExportXML = Apara(valor);
    GravaTexto(kNFLocalExportXML, m_nfLocalExportXML);
}

// The list is kept as one comma-separated text and only its ends are trimmed: " 55, 65 " is stored
// as "55, 65", with the inner blank kept.
void TConfig::SetNFLocalExportModelos(const QString& valor)
{
    m_nfLocalExportModelos = Apara(valor);
    GravaTexto(kNFLocalExportModelos, m_nfLocalExportModelos);
}

void TConfig::SetNFSerialWindows(const QString& valor)
{
    m_nfSerialWindows = Apara(valor);
    GravaTexto(kNFSerialWindows, m_nfSerialWindows);
}

// Unlike SetUltimaVerificacaoTabelas, the memory is cut to the day as well, by going through the
// day count and back. 15/03/2025 18:40 becomes 45731 and then 15/03/2025 00:00, the same value the
// next load gives.
void TConfig::SetNFCertificadoVencimento(const QDateTime& valor)
{
    const int dias = DataParaDias(valor);
    m_nfCertificadoVencimento = DiasParaData(dias);
    GravaInteiro(kNFCertificadoVencimento, dias);
}

// With no default label, the compiler can warn when a new enumerator is not handled. A value
// outside the four falls through to the null QString.
QString TConfig::TipoConexaoParaTexto(TTipoConexao tipo)
{
    switch (tipo) {
    case TTipoConexao::tcEmbarcado: return QStringLiteral("Embarcado");
    case TTipoConexao::tcInstalado: return QStringLiteral("Instalado");
    case TTipoConexao::tcRedeWindows: return QStringLiteral("Rede Windows");
    case TTipoConexao::tcRedeLinux: return QStringLiteral("Rede Linux");
    }
    return QString();
}

// Gives the number stored under "Tipo Conexao". An unknown type gives -1, which
// InteiroParaTipoConexao turns into tcEmbarcado on the next load.
int TConfig::TipoConexaoParaInteiro(TTipoConexao tipo)
{
    switch (tipo) {
    case TTipoConexao::tcEmbarcado:
    case TTipoConexao::tcInstalado:
    case TTipoConexao::tcRedeWindows:
    case TTipoConexao::tcRedeLinux:
        return static_cast<int>(tipo);
    }
    return -1;
}

TTipoConexao TConfig::InteiroParaTipoConexao(int valor)
{
    // The range is checked before the cast so that only 0 to 3 become a type; -1 and 4 both give
    // tcEmbarcado. A new type needs this limit raised, along with the two switches above.
    if (valor >= 0 && valor <= 3) return static_cast<TTipoConexao>(valor);
    return TTipoConexao::tcEmbarcado;
}

bool TConfig::ConexaoEmRede(TTipoConexao tipo)
{
    // The :: is required: without it the name would resolve to this same method and it would call
    // itself without end.
    return ::ConexaoEmRede(tipo);
}

// Uses the type held in memory, so it reflects a SalvaConexao at once, without reading the file
// again.
bool TConfig::ConexaoEmRede()
{
    return ::ConexaoEmRede(m_tipoConexao);
}

// Replaces all five connection settings together, so the caller must pass the ones that stay the
// same too. The texts are trimmed, the port is stored as given, and a single Grava keeps the five
// keys in one save. It only records the settings and opens no connection.
void TConfig::SalvaConexao(TTipoConexao tipo, const QString& servidor, const QString& localBanco,
                           const QString& usuario, int porta)
{
    m_tipoConexao = tipo;
    m_ipServidorBanco = Apara(servidor);
    m_portaBanco = porta;
    m_localBanco = Apara(localBanco);
    m_usuarioBanco = Apara(usuario);
    Grava({{kTipoConexao, QString::number(TipoConexaoParaInteiro(tipo))},
           {kIPServidorBanco, m_ipServidorBanco},
           {kPortaBanco, QString::number(m_portaBanco)},
           {kLocalBanco, m_localBanco},
           {kUsuarioBanco, m_usuarioBanco}});
}
