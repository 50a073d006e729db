/*
 * Holds the settings of this machine, kept in Config.ini, and those of the company, kept as text
 * in the CONFIG table. The constructor reads the ini, adds missing keys and unseals the database
 * password; CarregaConfig then fills the company fields, using the cipher key that the ini read
 * left in memory. Setters store their value at once, so there is no separate save step. The
 * database password is sealed with the key in Banco.chave, the certificate password and the CSC
 * with the key in the ini. Document numbers also have a locked check-and-replace, and the last
 * functions find the schema folders.
 */
#include "data/QuorConfig.h"

#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "platform/ArquivoIni.h"
#include "platform/ArquivoPrivado.h"
#include "data/SenhaBanco.h"
#include "platform/Cifra.h"
#include "platform/PastaPrograma.h"

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QList>
#include <QPair>

#include <optional>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

const QString Secao = QStringLiteral("DADOS");

// Chaves do Config.ini.
const QString kSenhaBanco = QStringLiteral("Senha Banco");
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
const QString kDANFCeSaida = QStringLiteral("DANFCe Saida");
const QString kNFCePrazoBalcao = QStringLiteral("NFCe Prazo Balcao");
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
const QString kNFArquivoCA = QStringLiteral("NF Arquivo CA");
const QString kNFLocalSchemas = QStringLiteral("NF Local Schemas");
const QString kNFLogoNFe = QStringLiteral("NF Logo NFe");
const QString kNFLocalArquivos = QStringLiteral("NF Local Arquivos");
const QString kNFLocalExportXML = QStringLiteral("NF Local Export XML");
const QString kNFLocalExportModelos = QStringLiteral("NF Local Export Modelos");
const QString kNFSerialWindows = QStringLiteral("NF Serial Windows");
const QString kNFModuloPKCS11 = QStringLiteral("NF Modulo PKCS11");
const QString kNFCertificadoVencimento = QStringLiteral("NF Certificado Vencimento");
// Chaves que só existem quando alguém as põe no arquivo.
const QString kChaveCodificacao = QStringLiteral("Chave Codificacao");
const QString kSenhaSuporte = QStringLiteral("Senha Suporte");
const QString kChaveCifra = QStringLiteral("Chave Cifra");
// These two are CAMPO names in the CONFIG table, not ini keys. The same text also goes to the
// cipher calls when sealing and when unsealing, so a rename would lose the stored row and change
// what the cipher receives.
const QString kCampoSenhaCert = QStringLiteral("NF_SENHA_CERT");
const QString kCampoCSC = QStringLiteral("NF_CSC");

// Chaves gravadas com o padrão na criação quando faltam, nesta ordem.
// "Senha Banco" (a primeira) tem o padrão cifrado calculado na hora.
struct TChavePartida {
    // Points to the key constant instead of repeating its text, so this list and the readers in
    // LeArquivo cannot end up with different spellings.
    const QString* chave;
    // Null marks a default that has to be computed when the key is missing; LeArquivo seals the
    // default password in that case.
    const char* padrao;
};
// Only the keys in this table are written when they are missing. Others, such as DANFCe Saida or
// Etiqueta Aba Topo, are read with a default and reach the file when their setter runs. The
// defaults repeat the fallbacks in LeArquivo (48 columns, 5 final lines, label model 40), so the
// two places must change together.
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

// The readers that take the ini object serve Config.ini. Functions with the same names further
// down take the text of a CONFIG value and follow other rules, so the argument list decides which
// rule applies.
QString LeTexto(const TArquivoIni& ini, const QString& chave, const QString& padrao)
{
    return ini.LeTexto(Secao, chave, padrao);
}

// Inteiro decimal; ausente, vazio ou ilegível dá o padrão.
int LeInteiro(const TArquivoIni& ini, const QString& chave, int padrao)
{
    if (!ini.ExisteChave(Secao, chave)) return padrao;
    bool ok = false;
    const int valor = ini.LeTexto(Secao, chave).toInt(&ok, 10);
    // toInt refuses the whole text when a part is not a number: 48x gives the default, not 48.
    return ok ? valor : padrao;
}

// Verdadeiro quando o primeiro caractere é "1"; ausente ou vazio dá o padrão.
bool LeBooleano(const TArquivoIni& ini, const QString& chave, bool padrao)
{
    const QString valor = ini.LeTexto(Secao, chave);
    if (valor.isEmpty()) return padrao;
    // The word TRUE is therefore false here, although it is the true value in the CONFIG table.
    return valor.at(0) == QLatin1Char('1');
}

// Sem os brancos e caracteres de controle (abaixo de 33) das pontas.
QString Apara(const QString& texto)
{
    int ini = 0;
    int fim = texto.size();
    while (ini < fim && texto[ini].unicode() < 33) ++ini;
    while (fim > ini && texto[fim - 1].unicode() < 33) --fim;
    // A text made only of blanks takes ini up to fim, the second loop does not run and the result
    // is empty. Blanks in the middle stay, as does a non-breaking space (160), which trimmed would
    // remove from the ends.
    return texto.mid(ini, fim - ini);
}

// The pair of the ini LeBooleano: both texts it gives are ones that reader tells apart by their
// first character.
QString TextoBooleano(bool valor)
{
    return valor ? QStringLiteral("1") : QStringLiteral("0");
}

// Day zero of the dates kept as a number, the same one used by Delphi and OLE dates: 01/01/1900 is
// day 2. Dates already stored are counted from here, so moving it would shift them all.
const QDate DataBase(1899, 12, 30);

// Chave que sela a senha do banco desta instalação (32 bytes em Base64);
// nullopt quando o arquivo falta ou não guarda uma chave.
std::optional<QByteArray> LeChaveBanco()
{
    QFile f(TConfig::CaminhoChaveBanco());
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    // 32 bytes take 44 characters in Base64, so 256 leaves room for the final line break and keeps
    // a wrong, large file from being read whole. The line break written by ChaveBancoOuNova goes
    // to ChaveDeTexto with the rest.
    return Cifra::ChaveDeTexto(QString::fromLatin1(f.read(256)));
}

// O arquivo da chave se deixa abrir para leitura por este usuário?
bool ChaveBancoLegivel()
{
    // LeChaveBanco gives nullopt both when the file does not open and when it opens without a key
    // in it. DecifraSenhaBanco needs this separate test to tell the user whether to change
    // permissions or to copy the file again.
    QFile f(TConfig::CaminhoChaveBanco());
    return f.open(QIODevice::ReadOnly);
}

// A chave desta instalação; sem o arquivo, uma nova: gravada inteira (nome
// provisório, no disco antes da troca), só do dono, e nunca por cima de
// outra (duas partidas juntas ficam com a mesma, a do arquivo).
std::optional<QByteArray> ChaveBancoOuNova()
{
    if (const auto chave = LeChaveBanco()) return chave;
    const QString caminho = TConfig::CaminhoChaveBanco();
    if (QFileInfo::exists(caminho)) return std::nullopt; // danificado: não se troca a chave de ninguém
    // Created beside the final file, so that the rename below stays inside one folder and has no
    // contents to copy. QTemporaryFile replaces the X characters with a name of its own and
    // deletes the file on the early returns below.
    QTemporaryFile provisorio(caminho + QStringLiteral(".XXXXXX"));
    if (!provisorio.open()) return std::nullopt;
    // The permissions are set while the file is still empty, before the key goes into it.
    provisorio.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray texto = Cifra::ChaveParaTexto(Cifra::NovaChave()).toLatin1() + '\n';
    // A short write, as on a full disk, ends here with the provisional file discarded, so a cut
    // key does not get the final name.
    if (provisorio.write(texto) != texto.size() || !provisorio.flush()) return std::nullopt;
#ifdef Q_OS_UNIX
    // flush only hands the bytes to the system; fsync waits for the disk. Without it a power cut
    // just after the rename could leave Banco.chave with its name but without its contents, and
    // the passwords sealed with it would be lost.
    if (::fsync(provisorio.handle()) != 0) return std::nullopt;
#endif
    // After a successful rename the automatic removal has to be turned off, or the destructor
    // would delete the key just installed. When the rename is refused because another start got
    // there first, removal stays on and the key made here is thrown away.
    if (provisorio.rename(caminho)) provisorio.setAutoRemove(false);
    // Reads the file again instead of returning the key made above: if another start won, the key
    // in the file is its key, and sealing with the discarded one would give a password nobody can
    // open.
    return LeChaveBanco();
}

} // namespace

bool CSTComReducao(uint16_t cst)
{
    return cst == 200 || cst == 515;
}

QString TConfig::CaminhoArquivo()
{
    return CaminhoPrograma(QStringLiteral(".\\Config.ini"));
}

// The well-known initial password of a Firebird server. LeArquivo seals it when the Senha Banco
// line is missing, which is why deleting that line brings the program back to it.
QString TConfig::SenhaBancoPadrao()
{
    return QStringLiteral("masterkey");
}

QString TConfig::CaminhoChaveBanco()
{
    return CaminhoPrograma(QStringLiteral(".\\Banco.chave"));
}

// The result can come in two forms, so a caller that needs the sealed one must test it with
// Cifra::Cifrado, as LeArquivo does. The fallback uses m_chaveCodificacao, which must be loaded
// before this runs. Sealing may create Banco.chave on the way.
QString TConfig::SelaSenhaBanco(const QString& claro)
{
    if (const auto chave = ChaveBancoOuNova()) return Cifra::CifraTexto(claro, *chave, kSenhaBanco);
    // Sem como guardar uma chave (pasta só de leitura): a forma antiga, que a
    // partida seguinte sela quando puder.
    return CodificaComChave(claro, m_chaveCodificacao);
}

namespace {
// A linha selada tem a forma certa (Base64 com o vetor e a etiqueta)? Uma
// linha de outra instalação tem; uma cortada ou alterada à mão, em geral não.
bool LinhaSeladaInteira(const QString& selada)
{
    // With AbortOnBase64DecodingErrors a stray character makes the decoding fail; the default
    // option would skip it and let a damaged line look whole.
    const auto dados = QByteArray::fromBase64Encoding(selada.mid(Cifra::Prefixo.size()).toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
    // 12 bytes of vector plus 16 of tag make 28, and the comparison is strict: the shortest line
    // accepted has 29 bytes, at least one of them from the password. This looks only at the shape
    // and does not need the key.
    return dados && dados.decoded.size() > 12 + 16;
}

// O que fazer quando a senha guardada não se lê: voltar a chave certa, ou
// começar de novo pela senha.
const QString ApagueALinha = QStringLiteral(
    "apague a linha \"Senha Banco\" do Config.ini (o programa volta à senha padrão do banco) e, se o banco usa "
    "outra senha (um servidor Firebird), digite-a de novo na configuração do banco de dados.");
} // namespace

// Turns m_senhaBanco into either m_senhaBancoClara or an explanation in m_erroSenhaBanco; an empty
// line leaves both empty. A password that cannot be read is not thrown from here: SenhaBanco
// throws the kept text when someone asks for the password. This lets the other settings load, and
// the embedded database open, even with a damaged line.
void TConfig::DecifraSenhaBanco()
{
    m_senhaBancoClara.clear();
    m_erroSenhaBanco.clear();
    if (m_senhaBanco.isEmpty()) return;
    QString causa;
    if (!Cifra::Cifrado(m_senhaBanco)) {
        try {
            m_senhaBancoClara = DecodificaComChave(m_senhaBanco, m_chaveCodificacao);
            return;
        } catch (const EQuor& e) {
            // The decoder's message may have several parts joined by QuebraMensagem; section with
            // -1 keeps just the last, which is the cause, to fit inside the parentheses.
            causa = QStringLiteral("a linha \"Senha Banco\" do Config.ini está danificada (foi alterada ou cortada: ") +
                    e.Mensagem().section(QuebraMensagem, -1) + QStringLiteral("). Para abrir o banco, ") + ApagueALinha;
        }
    } else {
        // The key is only read here, not created: a new key could not open a line sealed with
        // another one.
        const std::optional<QByteArray> chave = LeChaveBanco();
        if (chave) {
            if (const auto claro = Cifra::DecifraTexto(m_senhaBanco, *chave, kSenhaBanco)) {
                m_senhaBancoClara = *claro;
                return;
            }
        }
        // A failed unsealing does not say why it failed, so the cause is found by elimination, and
        // the order counts. A line of the wrong shape is damaged whatever the key. A good line
        // with a key at hand was sealed with another key. Only after that is it known that there
        // is no key, and the remaining tests separate a file that does not open, one that opens
        // without a key in it, and one that is missing.
        if (!LinhaSeladaInteira(m_senhaBanco)) {
            causa = QStringLiteral("a linha \"Senha Banco\" do Config.ini está danificada (foi alterada ou cortada). "
                                   "Para abrir o banco, ") +
                    ApagueALinha;
        } else if (chave) {
            causa = QStringLiteral("a linha \"Senha Banco\" do Config.ini foi gravada com a chave de outra instalação "
                                   "(o Config.ini veio de outro computador ou de outra pasta). Copie o arquivo "
                                   "\"Banco.chave\" da instalação de onde veio o Config.ini para a pasta do programa; "
                                   "sem ele, ") +
                    ApagueALinha;
        } else if (QFileInfo::exists(CaminhoChaveBanco()) && !ChaveBancoLegivel()) {
            // O arquivo está lá, inteiro ou não: quem não o lê é o usuário
            // que abriu o programa (as permissões do arquivo).
            causa = QStringLiteral("o arquivo \"Banco.chave\" da pasta do programa, que guarda a chave da senha do "
                                   "banco, não pode ser lido pelo usuário que abriu o programa (as permissões do "
                                   "arquivo não deixam). O arquivo não precisa ser copiado de novo: dê a esse "
                                   "usuário permissão de leitura nele (nas propriedades do arquivo, ou peça ao "
                                   "responsável pelo computador) e abra o programa outra vez; sem isso, ") +
                    ApagueALinha;
        } else if (QFileInfo::exists(CaminhoChaveBanco())) {
            causa = QStringLiteral("o arquivo \"Banco.chave\" da pasta do programa, que guarda a chave da senha do "
                                   "banco, está danificado. Copie o arquivo \"Banco.chave\" de novo da instalação de "
                                   "onde ele veio (ou de uma cópia da pasta do programa); sem ele, ") +
                    ApagueALinha;
        } else {
            causa = QStringLiteral("o arquivo \"Banco.chave\", que guarda a chave da senha do banco, falta na pasta "
                                   "do programa (a pasta foi copiada sem ele?). Copie o arquivo \"Banco.chave\" da "
                                   "instalação de onde veio o Config.ini para a pasta do programa; sem ele, ") +
                    ApagueALinha;
        }
    }
    // Same three parts as the errors of the constructor and of Grava: the place, what failed and
    // the cause. The cause goes last, where code that wants it alone can find it; LeArquivo
    // extracts it for Erros.log.
    m_erroSenhaBanco = Local(QStringLiteral("TConfig"), QStringLiteral("SenhaBanco"), __LINE__) + QuebraMensagem +
                       QStringLiteral("Erro ao decifrar a senha do banco de dados!") + QuebraMensagem +
                       QStringLiteral("Erro: ") + causa;
}

// Stores a password typed by the user straight into Config.ini. Unlike SelaSenhaBanco it does not
// fall back to the old form: without a key it throws and leaves the ini alone. It works without a
// TConfig, so an object already built keeps the password it read.
void GravaSenhaBancoDigitada(const QString& claro)
{
    const auto chave = ChaveBancoOuNova();
    if (!chave)
        throw EQuor(QStringLiteral("o arquivo \"Banco.chave\", que guarda a chave da senha do banco, não pôde ser lido "
                                   "nem criado na pasta do programa."));
    try {
        TArquivoIni ini(TConfig::CaminhoArquivo());
        ini.GravaTexto(Secao, kSenhaBanco, Cifra::CifraTexto(claro, *chave, kSenhaBanco));
        ini.SalvaSoDoDono();
    } catch (const EArquivoIni& e) {
        throw EQuor(QStringLiteral("o Config.ini não pôde ser gravado: ") + e.Mensagem());
    }
}

QString TConfig::SenhaBanco()
{
    // Tested before the password is returned, because after a failure m_senhaBancoClara is empty
    // and would pass for a database without a password.
    if (!m_erroSenhaBanco.isEmpty()) throw EQuor(m_erroSenhaBanco);
    return m_senhaBancoClara;
}

QDateTime TConfig::DiasParaData(int dias)
{
    return QDateTime(DataBase.addDays(dias), QTime(0, 0));
}

// Counts calendar days and drops the time: 02/01/1900 at 23:59 gives 3. An invalid date gives 0,
// and DiasParaData turns 0 into 30/12/1899, a valid date, so a reader that wants to know whether
// there is a date cannot rely on isValid after a round trip.
int TConfig::DataParaDias(const QDateTime& data)
{
    if (!data.isValid()) return 0;
    return int(DataBase.daysTo(data.date()));
}

TConfig::TConfig()
{
    try {
        LeArquivo();
    } catch (const EArquivoIni& e) {
        // Saving can fail here as well as reading, since LeArquivo writes the keys that were
        // missing. An unreadable database password does not come this way; it waits in
        // m_erroSenhaBanco.
        throw EQuor(Local(QStringLiteral("TConfig"), QStringLiteral("Create"), __LINE__) + QuebraMensagem +
                    QStringLiteral("Erro ao carregar as configurações desta máquina!") + QuebraMensagem +
                    QStringLiteral("Erro: ") + e.Mensagem());
    }
}

TConfig::~TConfig() = default;

// The order of the steps matters: the coding tables, the missing keys, the change of an old
// password to the sealed form, one save, the unsealing, and then the plain fields. The file is
// saved once at most, and not at all when no key was missing and the password did not change form.
void TConfig::LeArquivo()
{
    TArquivoIni ini(CaminhoArquivo());

    // As tabelas de codificação vêm antes: a senha do banco na forma antiga
    // foi gravada com elas.
    m_chaveCodificacao = TChaveCodificacao::DeTexto(LeTexto(ini, kChaveCodificacao, QString()))
                             .value_or(TChaveCodificacao::Padrao());

    bool gravar = false;
    for (const TChavePartida& p : ChavesPartida) {
        // Only the absence of a key counts; a value already in the file is not changed by this
        // loop.
        if (ini.ExisteChave(Secao, *p.chave)) continue;
        // The null default belongs to the password. Sealing it may create Banco.chave, so the
        // first start in an empty folder produces both files.
        ini.GravaTexto(Secao, *p.chave, p.padrao ? QString::fromLatin1(p.padrao) : SelaSenhaBanco(SenhaBancoPadrao()));
        gravar = true;
    }
    // Read after the loop, so that a default password added just now is seen as well.
    m_senhaBanco = LeTexto(ini, kSenhaBanco, QString());
    // A senha do banco na forma antiga (codificação reversível, igual em toda
    // instalação) é lida uma vez e regravada selada com a chave desta.
    if (!m_senhaBanco.isEmpty() && !Cifra::Cifrado(m_senhaBanco)) {
        try {
            // The decoding comes first: if it throws, neither the ini object nor m_senhaBanco has
            // been touched.
            const QString selada = SelaSenhaBanco(DecodificaComChave(m_senhaBanco, m_chaveCodificacao));
            // Without a place to keep a key, SelaSenhaBanco gives back the old form. The test then
            // leaves the line alone, and the file is not rewritten at each start for nothing.
            if (Cifra::Cifrado(selada)) {
                ini.GravaTexto(Secao, kSenhaBanco, selada);
                m_senhaBanco = selada;
                gravar = true;
            }
        } catch (const EQuor&) {
            // Ilegível: fica como está, e quem abre o banco recebe o erro.
        }
    }
    if (gravar) ini.SalvaSoDoDono();
    DecifraSenhaBanco();

    m_ipServidorBanco = LeTexto(ini, kIPServidorBanco, QString());
    m_portaBanco = LeInteiro(ini, kPortaBanco, 0);
    m_localBanco = LeTexto(ini, kLocalBanco, QStringLiteral(".\\DB.fdb"));
    m_usuarioBanco = LeTexto(ini, kUsuarioBanco, QStringLiteral("sysdba"));
    // Must be set before the next test, which depends on it. A number outside 0 to 3 in the file
    // becomes the embedded type.
    m_tipoConexao = InteiroParaTipoConexao(LeInteiro(ini, kTipoConexao, 0));
    // O motor embarcado não confere a senha: o banco desta pasta abre sem ela
    // (a linha fica como está, para a chave certa copiada de volta). O
    // Erros.log diz o que houve e o que fazer antes de passar a um servidor.
    if (!m_erroSenhaBanco.isEmpty() && m_tipoConexao == TTipoConexao::tcEmbarcado) {
        // One line is added each time the settings are read in this state, so the log repeats the
        // notice until the password line is put right. Only the cause goes in, without the heading
        // parts of the message.
        const QString linha = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) +
                              QStringLiteral(" - TConfig - LeArquivo: A senha do banco guardada no Config.ini não pôde "
                                             "ser lida; o banco embarcado abre sem ela. Causa: ") +
                              CausaErroSenhaBanco(m_erroSenhaBanco) + QLatin1Char('\n');
        AcrescentarArquivoPrivado(CaminhoPrograma(QStringLiteral(".\\Erros.log")), linha.toUtf8());
    }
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
    // Limited here and again in SetDANFCeSaida, so the field is 0, 1 or 2 even when the file was
    // edited by hand: 7 becomes 2 and -1 becomes 0.
    m_danfceSaida = std::clamp(LeInteiro(ini, kDANFCeSaida, 0), 0, 2);
    // The same limits as in SetNFCePrazoBalcao. A missing or unreadable value takes the default
    // first and then passes through the limits like any other.
    m_nfcePrazoBalcao = std::clamp(LeInteiro(ini, kNFCePrazoBalcao, PrazoBalcaoPadrao), PrazoBalcaoMinimo,
                                   PrazoBalcaoMaximo);
    m_etiquetaModelo = LeInteiro(ini, kEtiquetaModelo, 40);
    m_etiquetaImpressora = LeTexto(ini, kEtiquetaImpressora, QString());
    m_etiquetaPapel = LeTexto(ini, kEtiquetaPapel, QString());
    m_etiquetaAjusteX = LeInteiro(ini, kEtiquetaAjusteX, 0);
    m_etiquetaAjusteY = LeInteiro(ini, kEtiquetaAjusteY, 0);
    m_filtroProduto.Grupo = LeInteiro(ini, kFiltroGrupo, 0);
    m_filtroProduto.OrdenarPor = LeInteiro(ini, kFiltroOrdenarPor, 1);
    m_filtroProduto.Ordem = LeInteiro(ini, kFiltroOrdem, 1);
    m_filtroProduto.Estoque = LeInteiro(ini, kFiltroEstoque, 0);
    m_etiquetaAbaTopo = LeBooleano(ini, kEtiquetaAbaTopo, true);
    m_caixaEmitirDocumento = LeInteiro(ini, kCaixaEmitirDocumento, 0);
    m_ultimaPasta = LeTexto(ini, kUltimaPasta, QString());
    m_ultimaPastaExportacao = LeTexto(ini, kUltimaPastaExportacao, QString());
    m_nfCertificadoA1 = LeTexto(ini, kNFCertificadoA1, QStringLiteral(".\\cert.pfx"));
    m_nfArquivoCA = LeTexto(ini, kNFArquivoCA, QString());
    m_nfLocalSchemas = LeTexto(ini, kNFLocalSchemas, PastaSchemasNFePadrao);
    m_nfLogoNFe = LeTexto(ini, kNFLogoNFe, QStringLiteral(".\\logoNFE.png"));
    m_nfLocalArquivos = LeTexto(ini, kNFLocalArquivos, QStringLiteral(".\\XMLs"));
    m_nfLocalExportXML = LeTexto(ini, kNFLocalExportXML, QString());
    m_nfLocalExportModelos = LeTexto(ini, kNFLocalExportModelos, QStringLiteral("55,65"));
    m_nfSerialWindows = LeTexto(ini, kNFSerialWindows, QString());
    m_nfModuloPKCS11 = LeTexto(ini, kNFModuloPKCS11, QString());
    m_nfCertificadoVencimento = DiasParaData(LeInteiro(ini, kNFCertificadoVencimento, 0));
    m_senhaSuporte = LeTexto(ini, kSenhaSuporte, QString());
    // CarregaConfig depends on this text to open the certificate password and the CSC, so the ini
    // has to be read before the table. Empty means that no key was made yet; ChaveCifra makes one
    // at the first secret stored.
    m_chaveCifra = LeTexto(ini, kChaveCifra, QString());
}

// Each save starts from a new TArquivoIni instead of one kept since the constructor, and changes
// only the keys it received. What was written to the file in between, for instance by
// GravaSenhaBancoDigitada, is therefore not put back to an older value. Keys passed in one call
// share one save.
void TConfig::Grava(const QList<QPair<QString, QString>>& chaves)
{
    try {
        TArquivoIni ini(CaminhoArquivo());
        for (const auto& c : chaves) ini.GravaTexto(Secao, c.first, c.second);
        ini.SalvaSoDoDono();
    } catch (const EArquivoIni& e) {
        throw EQuor(Local(QStringLiteral("TConfig"), QStringLiteral("Grava"), __LINE__) + QuebraMensagem +
                    QStringLiteral("Erro ao gravar as configurações desta máquina!") + QuebraMensagem +
                    QStringLiteral("Erro: ") + e.Mensagem());
    }
}

// The GravaIni functions write to the Config.ini of this machine; GravaTexto, GravaInteiro and the
// others without Ini in the name write to the CONFIG table of the company. With the wrong one the
// value goes where its reader does not look.
void TConfig::GravaIniTexto(const QString& chave, const QString& valor)
{
    Grava({{chave, valor}});
}

void TConfig::GravaIniInteiro(const QString& chave, int valor)
{
    Grava({{chave, QString::number(valor)}});
}

void TConfig::GravaIniBooleano(const QString& chave, bool valor)
{
    Grava({{chave, TextoBooleano(valor)}});
}

void TConfig::SetLocalBackup(const QString& valor)
{
    // The field takes the trimmed text and the file gets the field, so both hold the same. The
    // other setters for folders, files and printers follow this pattern.
    m_localBackup = Apara(valor);
    GravaIniTexto(kLocalBackup, m_localBackup);
}

void TConfig::SetBackupOnline(bool valor)
{
    m_backupOnline = valor;
    GravaIniBooleano(kBackupOnline, valor);
}

void TConfig::SetAtualizarReports(bool valor)
{
    m_atualizarReports = valor;
    GravaIniBooleano(kAtualizarReports, valor);
}

void TConfig::SetTerminal(int valor)
{
    m_terminal = valor;
    GravaIniInteiro(kTerminal, valor);
}

void TConfig::SetUltimoVendedor(int valor)
{
    m_ultimoVendedor = valor;
    GravaIniInteiro(kUltimoVendedor, valor);
}

void TConfig::SetUltimaVerificacaoTabelas(const QDateTime& valor)
{
    // A memória fica com a data e a hora; o arquivo só com o dia.
    m_ultimaVerificacaoTabelas = valor;
    // After a restart 14:30 comes back as 00:00 of the same day, so this value serves to compare
    // days, not hours.
    GravaIniInteiro(kUltimaVerificacaoTabelas, DataParaDias(valor));
}

void TConfig::SetSenhaSuporte(const QString& valor)
{
    m_senhaSuporte = valor;
    GravaIniTexto(kSenhaSuporte, valor);
}

void TConfig::SetHashSistema(const QString& valor)
{
    m_hashSistema = valor;
    GravaIniTexto(kHashSistema, valor);
}

void TConfig::SetTermicaImpressora(const QString& valor)
{
    m_termicaImpressora = Apara(valor);
    GravaIniTexto(kTermicaImpressora, m_termicaImpressora);
}

void TConfig::SetNFCePrazoBalcao(int valor)
{
    m_nfcePrazoBalcao = std::clamp(valor, PrazoBalcaoMinimo, PrazoBalcaoMaximo);
    GravaIniInteiro(kNFCePrazoBalcao, m_nfcePrazoBalcao);
}

void TConfig::SetDANFCeSaida(int valor)
{
    // The same range as the reading in LeArquivo; a new output option has to be allowed in both
    // places.
    m_danfceSaida = std::clamp(valor, 0, 2);
    GravaIniInteiro(kDANFCeSaida, m_danfceSaida);
}

void TConfig::SetTermicaColunas(int valor)
{
    m_termicaColunas = valor;
    GravaIniInteiro(kTermicaColunas, valor);
}

void TConfig::SetTermicaCortaPapel(bool valor)
{
    m_termicaCortaPapel = valor;
    GravaIniBooleano(kTermicaCortaPapel, valor);
}

void TConfig::SetTermicaCondensada(bool valor)
{
    m_termicaCondensada = valor;
    GravaIniBooleano(kTermicaCondensada, valor);
}

void TConfig::SetTermicaLinhasInicio(int valor)
{
    m_termicaLinhasInicio = valor;
    GravaIniInteiro(kTermicaLinhasInicio, valor);
}

void TConfig::SetTermicaLinhasFim(int valor)
{
    m_termicaLinhasFim = valor;
    GravaIniInteiro(kTermicaLinhasFim, valor);
}

void TConfig::SetTermicaAbrirGaveta(bool valor)
{
    m_termicaAbrirGaveta = valor;
    GravaIniBooleano(kTermicaAbrirGaveta, valor);
}

void TConfig::SetTermicaSemAcento(bool valor)
{
    m_termicaSemAcento = valor;
    GravaIniBooleano(kTermicaSemAcento, valor);
}

void TConfig::SetEtiquetaModelo(int valor)
{
    m_etiquetaModelo = valor;
    GravaIniInteiro(kEtiquetaModelo, valor);
}

void TConfig::SetEtiquetaImpressora(const QString& valor)
{
    m_etiquetaImpressora = Apara(valor);
    GravaIniTexto(kEtiquetaImpressora, m_etiquetaImpressora);
}

void TConfig::SetEtiquetaPapel(const QString& valor)
{
    m_etiquetaPapel = Apara(valor);
    GravaIniTexto(kEtiquetaPapel, m_etiquetaPapel);
}

// Negative adjustments are valid and survive the round trip: -3 is written as -3 and toInt reads
// it back.
void TConfig::SetEtiquetaAjusteX(int valor)
{
    m_etiquetaAjusteX = valor;
    GravaIniInteiro(kEtiquetaAjusteX, valor);
}

void TConfig::SetEtiquetaAjusteY(int valor)
{
    m_etiquetaAjusteY = valor;
    GravaIniInteiro(kEtiquetaAjusteY, valor);
}

void TConfig::SetEtiquetaAbaTopo(bool valor)
{
    m_etiquetaAbaTopo = valor;
    GravaIniBooleano(kEtiquetaAbaTopo, valor);
}

void TConfig::SetFiltroProduto(const TFiltroProduto& valor)
{
    m_filtroProduto = valor;
    // The four keys go in a single Grava, so the file is opened and saved once and the filter is
    // stored as a set.
    Grava({{kFiltroGrupo, QString::number(valor.Grupo)},
           {kFiltroOrdenarPor, QString::number(valor.OrdenarPor)},
           {kFiltroOrdem, QString::number(valor.Ordem)},
           {kFiltroEstoque, QString::number(valor.Estoque)}});
}

void TConfig::SetCaixaEmitirDocumento(int valor)
{
    m_caixaEmitirDocumento = valor;
    GravaIniInteiro(kCaixaEmitirDocumento, valor);
}

void TConfig::SetUltimaPasta(const QString& valor)
{
    m_ultimaPasta = Apara(valor);
    GravaIniTexto(kUltimaPasta, m_ultimaPasta);
}

void TConfig::SetUltimaPastaExportacao(const QString& valor)
{
    m_ultimaPastaExportacao = Apara(valor);
    GravaIniTexto(kUltimaPastaExportacao, m_ultimaPastaExportacao);
}

void TConfig::SetNFCertificadoA1(const QString& valor)
{
    m_nfCertificadoA1 = Apara(valor);
    GravaIniTexto(kNFCertificadoA1, m_nfCertificadoA1);
}

void TConfig::SetNFArquivoCA(const QString& valor)
{
    m_nfArquivoCA = Apara(valor);
    GravaIniTexto(kNFArquivoCA, m_nfArquivoCA);
}

void TConfig::SetNFLocalSchemas(const QString& valor)
{
    m_nfLocalSchemas = Apara(valor);
    GravaIniTexto(kNFLocalSchemas, m_nfLocalSchemas);
}

void TConfig::SetNFLogoNFe(const QString& valor)
{
    m_nfLogoNFe = Apara(valor);
    GravaIniTexto(kNFLogoNFe, m_nfLogoNFe);
}

void TConfig::SetNFLocalArquivos(const QString& valor)
{
    m_nfLocalArquivos = Apara(valor);
    GravaIniTexto(kNFLocalArquivos, m_nfLocalArquivos);
}

void TConfig::SetNFLocalExportXML(const QString& valor)
{
    m_nfLocalExportXML = Apara(valor);
    GravaIniTexto(kNFLocalExportXML, m_nfLocalExportXML);
}

void TConfig::SetNFLocalExportModelos(const QString& valor)
{
    m_nfLocalExportModelos = Apara(valor);
    GravaIniTexto(kNFLocalExportModelos, m_nfLocalExportModelos);
}

void TConfig::SetNFSerialWindows(const QString& valor)
{
    m_nfSerialWindows = Apara(valor);
    GravaIniTexto(kNFSerialWindows, m_nfSerialWindows);
}

void TConfig::SetNFCertificadoVencimento(const QDateTime& valor)
{
    const int dias = DataParaDias(valor);
    // The day goes through the number and back, so memory holds at once what the next start will
    // read: the date at 00:00. SetUltimaVerificacaoTabelas differs on this point and keeps the
    // time in memory. An invalid date is stored as 0 and held as 30/12/1899.
    m_nfCertificadoVencimento = DiasParaData(dias);
    GravaIniInteiro(kNFCertificadoVencimento, dias);
}

QString TConfig::TipoConexaoParaTexto(TTipoConexao tipo)
{
    // There is no default label, so compilers that check enum switches can warn when a new type
    // has no case here. A value outside the enum gives empty text.
    switch (tipo) {
    case TTipoConexao::tcEmbarcado: return QStringLiteral("Embarcado");
    case TTipoConexao::tcInstalado: return QStringLiteral("Instalado");
    case TTipoConexao::tcRedeWindows: return QStringLiteral("Rede Windows");
    case TTipoConexao::tcRedeLinux: return QStringLiteral("Rede Linux");
    }
    return QString();
}

// The numbers of the enum are a stored format, since they go to Config.ini: renumbering the types
// would make existing files open another kind of connection. A value outside the enum gives -1,
// which InteiroParaTipoConexao reads back as embedded.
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
    // The range has to follow the enum: a fifth type with number 4 would be read as embedded until
    // the 3 here changes.
    if (valor >= 0 && valor <= 3) return static_cast<TTipoConexao>(valor);
    return TTipoConexao::tcEmbarcado;
}

bool TConfig::ConexaoEmRede(TTipoConexao tipo)
{
    // The :: selects the free function. Without it the name would resolve to this same member,
    // which would call itself without end.
    return ::ConexaoEmRede(tipo);
}

bool TConfig::ConexaoEmRede()
{
    return ::ConexaoEmRede(m_tipoConexao);
}

// Takes the whole connection except the password, which is stored separately by
// GravaSenhaBancoDigitada. The five keys go in one save, so the file does not end up with the type
// of one connection and the address of another.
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

// ---------------------------------------------------------------------------
// Configurações da empresa (tabela CONFIG)

namespace ConfigTexto {

QString DeValor(Currency valor)
{
    // The comma is what ParaValor accepts: 12.5 becomes 12,5. Stored with the dot, the value would
    // be refused on reading and replaced by the default.
    return valor.ParaTexto().replace(QLatin1Char('.'), QLatin1Char(','));
}

// 12,5 is accepted; 1.250 could mean 1250 or 1,25, so it is refused instead of guessed. The
// nullopt leaves the decision to the caller: LeValor, for one, uses its default.
std::optional<Currency> ParaValor(const QString& texto)
{
    const QString t = texto.trimmed();
    // Só a vírgula é separador decimal; um ponto (milhar ou decimal de outro
    // idioma) torna o texto inválido.
    if (t.isEmpty() || t.contains(QLatin1Char('.'))) return std::nullopt;
    return Currency::DeTexto(t, QLatin1Char(','));
}

QString DeDataHora(const QDateTime& valor)
{
    return valor.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QDateTime ParaDataHora(const QString& texto)
{
    // The mask must be the same as in DeDataHora. Text in another form, even a date without the
    // time, gives an invalid QDateTime and no exception, so the caller has to test isValid.
    return QDateTime::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

} // namespace ConfigTexto

namespace {

// Regras de leitura dos valores da tabela CONFIG.

int LeInteiro(const QString& v)
{
    // Goes through the global Tools, which must exist before the company settings are read or set.
    return Tools->SoNumerosInt(v);
}

bool LeBooleano(const QString& v)
{
    // Only the word TRUE counts, in capitals or not and with blanks around it. An empty value is
    // false, and so is 1, which is the true value in Config.ini.
    return v.trimmed().toUpper() == QLatin1String("TRUE");
}

// For options that start switched on: an empty value means that nobody chose yet and gives true,
// while a stored FALSE gives false. With plain LeBooleano these options would be off in a new
// database.
bool LeBooleanoVazioVerdadeiro(const QString& v)
{
    if (v.trimmed().isEmpty()) return true;
    return LeBooleano(v);
}

Currency LeValor(const QString& v, Currency padrao)
{
    // Empty text, a dot or anything else ParaValor refuses gives the default: 30 for the margin, 0
    // for the fine and the interest.
    return ConfigTexto::ParaValor(v).value_or(padrao);
}

QString VazioDa(const QString& v, const QString& padrao)
{
    return v.isEmpty() ? padrao : v;
}

int MinimoOuPadrao(int valor, int padrao)
{
    // There is no upper limit here. Series and document numbers use 1 as the default, so numbering
    // starts at 1 in a new database.
    return valor < 1 ? padrao : valor;
}

// The two ends are treated differently: below 1 goes to the default, not to 1, and above the
// maximum goes to the maximum. With a default of 4 and a maximum of 11, 0 gives 4, 6 stays 6 and
// 20 gives 11.
int Limita(int valor, int padraoAbaixoDe1, int maximo)
{
    if (valor < 1) return padraoAbaixoDe1;
    return valor > maximo ? maximo : valor;
}

// Vazio: 1; 1 ou 2: esse número; qualquer outra coisa: 0 (sem etiquetas).
int LeBalancaConteudo(const QString& v)
{
    // Tested before the number is read, so that a setting nobody made gives 1 while a stored 0
    // stays 0.
    if (v.trimmed().isEmpty()) return 1;
    const int n = LeInteiro(v);
    return (n == 1 || n == 2) ? n : 0;
}

QString NormalizaPrefixoBalanca(const QString& valor)
{
    const QString d = Tools->SoNumeros(valor, true);
    // The same default that CarregaConfig gives to an empty value, so the prefix is not empty
    // whether it was typed or read.
    return d.isEmpty() ? QStringLiteral("2") : d;
}

} // namespace

// Fills the company fields from the CONFIG table, over a single connection that lives as long as
// this call. For each key, leia fetches the text and hands it to a small function that converts it
// and sets the field. It can be called again to refresh the fields. The key in m_chaveCifra must
// already be loaded, or sealed values are marked as unreadable.
void TConfig::CarregaConfig()
{
    TQuorDB db;
    auto leia = [&db](const QString& chave, const auto& aplica) {
        // Declared inside the function so that each key starts with empty text. With one variable
        // for all, a key without a value could receive the value of the key before it.
        QString v;
        db.getConfig(chave, v);
        aplica(v);
    };
    leia(QStringLiteral("CNPJ"), [&](const QString& v) { m_eCNPJ = v; });
    leia(QStringLiteral("CPF"), [&](const QString& v) { m_eCPF = v; });
    leia(QStringLiteral("RAZAO"), [&](const QString& v) { m_eRazao = v; });
    leia(QStringLiteral("FANTASIA"), [&](const QString& v) { m_eFantasia = v; });
    leia(QStringLiteral("LOGRADOURO"), [&](const QString& v) { m_eLogradouro = v; });
    leia(QStringLiteral("NUMERO"), [&](const QString& v) { m_eNumero = v; });
    leia(QStringLiteral("TELEFONE"), [&](const QString& v) { m_eTelefone = v; });
    leia(QStringLiteral("BAIRRO"), [&](const QString& v) { m_eBairro = v; });
    leia(QStringLiteral("CEP"), [&](const QString& v) { m_eCEP = LeInteiro(v); });
    leia(QStringLiteral("UF"), [&](const QString& v) { m_eUF = v; });
    leia(QStringLiteral("MUNICIPIOS"), [&](const QString& v) { m_eMunicipios = v; });
    leia(QStringLiteral("EMAIL"), [&](const QString& v) { m_eEmail = v; });
    leia(QStringLiteral("COMPLEMENTO"), [&](const QString& v) { m_eComplemento = v; });
    leia(QStringLiteral("IE"), [&](const QString& v) { m_eIE = v; });
    leia(QStringLiteral("INDIEDEST"), [&](const QString& v) { m_eIndIEDest = LeInteiro(v); });
    leia(QStringLiteral("REGIME"), [&](const QString& v) { m_eRegime = LeInteiro(v); });
    leia(QStringLiteral("COD_MUNIC"), [&](const QString& v) { m_eCodMunic = LeInteiro(v); });
    leia(QStringLiteral("MULTA_PADRAO"), [&](const QString& v) { m_eMultaPadrao = LeValor(v, Currency(0)); });
    leia(QStringLiteral("JUROS_PADRAO"), [&](const QString& v) { m_eJurosPadrao = LeValor(v, Currency(0)); });
    leia(QStringLiteral("COBRAR_ACRESCIMO_PADRAO"), [&](const QString& v) { m_eCobrarAcrescimoPadrao = LeBooleano(v); });
    leia(QStringLiteral("BLOQUEIA_ATRASO"), [&](const QString& v) { m_eBloqueiaAtraso = LeBooleano(v); });
    leia(QStringLiteral("MARGEM_PADRAO"), [&](const QString& v) { m_eMargemPadrao = LeValor(v, Currency(30)); });
    leia(QStringLiteral("ETIQUETA_AUTO"), [&](const QString& v) { m_eEtiquetaAuto = LeBooleano(v); });
    leia(QStringLiteral("PIZZA_CPROD"), [&](const QString& v) { m_ePizzaCProd = v; });
    leia(QStringLiteral("BALANCA_CONTEUDO"), [&](const QString& v) { m_eBalancaConteudo = LeBalancaConteudo(v); });
    leia(QStringLiteral("BALANCA_PREFIXO"), [&](const QString& v) { m_eBalancaPrefixo = VazioDa(v, QStringLiteral("2")); });
    leia(QStringLiteral("BALANCA_DIGITOS"), [&](const QString& v) { m_eBalancaDigitos = MinimoOuPadrao(LeInteiro(v), 4); });
    leia(QStringLiteral("BALANCA_VALOR"), [&](const QString& v) { m_eBalancaValor = MinimoOuPadrao(LeInteiro(v), 5); });
    leia(QStringLiteral("CUPOM_MSG_INICIO"), [&](const QString& v) { m_eCupomMsgInicio = v; });
    leia(QStringLiteral("CUPOM_MSG_FIM"), [&](const QString& v) { m_eCupomMsgFim = v; });
    leia(QStringLiteral("CUPOM_IMPRIME_ENDERECO"), [&](const QString& v) { m_eCupomImprimeEndereco = LeBooleanoVazioVerdadeiro(v); });
    leia(QStringLiteral("CUPOM_DECLARACAO_DIVIDA"), [&](const QString& v) { m_eCupomDeclaracaoDivida = LeBooleano(v); });
    leia(QStringLiteral("CUPOM_IMPRIME_RECEBIMENTO"), [&](const QString& v) { m_eCupomImprimeRecebimento = LeBooleanoVazioVerdadeiro(v); });
    leia(QStringLiteral("CUPOM_IMPRIME_DESPESA"), [&](const QString& v) { m_eCupomImprimeDespesa = LeBooleanoVazioVerdadeiro(v); });
    leia(QStringLiteral("CUPOM_COM_FISCAL"), [&](const QString& v) { m_eCupomComFiscal = LeBooleanoVazioVerdadeiro(v); });
    leia(QStringLiteral("NF_TIPO_CERT"), [&](const QString& v) { m_eNFTipoCert = LeInteiro(v); });
    leia(kCampoSenhaCert, [&](const QString& v) {
        const std::optional<QString> claro = DecifraSenhaCert(v);
        m_eNFSenhaCert = claro.value_or(QString());
        // Separates a sealed password that could not be opened from one that is really empty: the
        // field is empty in both cases and only this flag differs. It goes back to false when a
        // new password is stored.
        m_eNFSenhaCertIlegivel = !claro.has_value();
    });
    leia(QStringLiteral("NF_DEVOLUCAO_REF"), [&](const QString& v) { m_eNFDevolucaoRef = LeInteiro(v); });
    leia(QStringLiteral("NF_ITEM_REPETE_NCM"), [&](const QString& v) { m_eNFItemRepeteNCM = LeBooleano(v); });
    leia(QStringLiteral("NF_ID_CSC"), [&](const QString& v) { m_eNFIdCSC = VazioDa(v, QStringLiteral("000001")); });
    // Same treatment as the certificate password, with its own field name; SetNFCSC seals with
    // that name too.
    leia(kCampoCSC, [&](const QString& v) {
        const std::optional<QString> claro = DecifraSegredo(v, kCampoCSC);
        m_eNFCSC = claro.value_or(QString());
        m_eNFCSCIlegivel = !claro.has_value();
    });
    // Empty is false, so a new database does not work in production until TRUE is stored.
    leia(QStringLiteral("NF_AMBIENTE_PRODUCAO"), [&](const QString& v) { m_eNFAmbienteProducao = LeBooleano(v); });
    leia(QStringLiteral("NF_CONTINGENCIA"), [&](const QString& v) { m_eNFContingencia = LeBooleano(v); });
    leia(QStringLiteral("NF_SERVIDOR_OFFLINE"), [&](const QString& v) { m_eNFServidorOffline = LeInteiro(v); });
    leia(QStringLiteral("NF_ATIVA_55"), [&](const QString& v) { m_eNFAtiva55 = LeBooleano(v); });
    leia(QStringLiteral("NF_ATIVA_65"), [&](const QString& v) { m_eNFAtiva65 = LeBooleano(v); });
    leia(QStringLiteral("NF_ATIVA_57"), [&](const QString& v) { m_eNFAtiva57 = LeBooleano(v); });
    leia(QStringLiteral("NF_ATIVA_58"), [&](const QString& v) { m_eNFAtiva58 = LeBooleano(v); });
    leia(QStringLiteral("NF_ATIVA_67"), [&](const QString& v) { m_eNFAtiva67 = LeBooleano(v); });
    leia(QStringLiteral("NF_SERIE_55"), [&](const QString& v) { m_eNFSerie55 = MinimoOuPadrao(LeInteiro(v), 1); });
    // This field is only a copy of the number in the table, which another station may move
    // afterwards. RecarregaNFNumero brings the copy up to date and TrocaNFNumero checks the table
    // before changing it; the other models work the same way.
    leia(QStringLiteral("NF_NUMERO_55"), [&](const QString& v) { m_eNFNumero55 = MinimoOuPadrao(LeInteiro(v), 1); });
    leia(QStringLiteral("NF_SERIE_65"), [&](const QString& v) { m_eNFSerie65 = MinimoOuPadrao(LeInteiro(v), 1); });
    leia(QStringLiteral("NF_NUMERO_65"), [&](const QString& v) { m_eNFNumero65 = MinimoOuPadrao(LeInteiro(v), 1); });
    leia(QStringLiteral("NF_SERIE_57"), [&](const QString& v) { m_eNFSerie57 = MinimoOuPadrao(LeInteiro(v), 1); });
    leia(QStringLiteral("NF_NUMERO_57"), [&](const QString& v) { m_eNFNumero57 = MinimoOuPadrao(LeInteiro(v), 1); });
    leia(QStringLiteral("NF_SERIE_58"), [&](const QString& v) { m_eNFSerie58 = MinimoOuPadrao(LeInteiro(v), 1); });
    leia(QStringLiteral("NF_NUMERO_58"), [&](const QString& v) { m_eNFNumero58 = MinimoOuPadrao(LeInteiro(v), 1); });
    leia(QStringLiteral("NF_SERIE_67"), [&](const QString& v) { m_eNFSerie67 = MinimoOuPadrao(LeInteiro(v), 1); });
    leia(QStringLiteral("NF_NUMERO_67"), [&](const QString& v) { m_eNFNumero67 = MinimoOuPadrao(LeInteiro(v), 1); });
    leia(QStringLiteral("NF_RNTRC"), [&](const QString& v) { m_eNFRNTRC = v; });
    leia(QStringLiteral("NF_CUPOM_LARGURA"), [&](const QString& v) { m_eNFCupomLargura = MinimoOuPadrao(LeInteiro(v), 280); });
    leia(QStringLiteral("NF_CUPOM_MARG_ESQ"), [&](const QString& v) { m_eNFCupomMargEsq = MinimoOuPadrao(LeInteiro(v), 3); });
    leia(QStringLiteral("NF_CUPOM_MARG_CIMA"), [&](const QString& v) { m_eNFCupomMargCima = MinimoOuPadrao(LeInteiro(v), 3); });
    leia(QStringLiteral("NF_CUPOM_MARG_DIR"), [&](const QString& v) { m_eNFCupomMargDir = MinimoOuPadrao(LeInteiro(v), 3); });
    leia(QStringLiteral("NF_CUPOM_MARG_BAIXO"), [&](const QString& v) { m_eNFCupomMargBaixo = MinimoOuPadrao(LeInteiro(v), 3); });
    leia(QStringLiteral("CONTABILIDADE_ID"), [&](const QString& v) { m_eContabilidadeID = MinimoOuPadrao(LeInteiro(v), 5); });
    leia(QStringLiteral("CONTABILIDADE_EMAIL"), [&](const QString& v) { m_eContabilidadeEmail = v; });
}

void TConfig::GravaTexto(const QString& chave, const QString& valor)
{
    // Each value uses a connection of its own, so several setters in a row do not share a
    // transaction: if the third fails, the first two stay stored. The company setters all end
    // here.
    TQuorDB db;
    db.setConfig(chave, valor);
}

void TConfig::GravaInteiro(const QString& chave, int valor)
{
    GravaTexto(chave, QString::number(valor));
}

void TConfig::GravaValor(const QString& chave, Currency valor)
{
    GravaTexto(chave, ConfigTexto::DeValor(valor));
}

void TConfig::GravaBooleano(const QString& chave, bool valor)
{
    // The text must be one that LeBooleano of the table understands, that is, TRUE for true. It is
    // not the 1 and 0 of GravaIniBooleano.
    GravaTexto(chave, Tools->BoolParaTexto(valor));
}

void TConfig::GravaDataHora(const QString& chave, const QDateTime& valor)
{
    GravaTexto(chave, ConfigTexto::DeDataHora(valor));
}

void TConfig::SetCNPJ(const QString& valor)
{
    // 14 is the length of a CNPJ without punctuation; written in full it takes 18. That is why the
    // cleaning comes before the cut.
    m_eCNPJ = Tools->LimpaDoc(valor).left(14);
    GravaTexto(QStringLiteral("CNPJ"), m_eCNPJ);
}

void TConfig::SetCPF(const QString& valor)
{
    // With its dots and dash a CPF has 14 characters, and the first 11 of them hold only 9 digits.
    // Cutting before the cleaning would lose the two check digits.
    m_eCPF = Tools->SoNumeros(valor, true).left(11);
    GravaTexto(QStringLiteral("CPF"), m_eCPF);
}

void TConfig::SetRazao(const QString& valor)
{
    // The field receives the cleaned text, the same that goes to the table, so memory and database
    // do not differ until the next load. The address fields below do the same.
    m_eRazao = Tools->LimpaTexto(valor, true, 60);
    GravaTexto(QStringLiteral("RAZAO"), m_eRazao);
}

void TConfig::SetFantasia(const QString& valor)
{
    m_eFantasia = Tools->LimpaTexto(valor, true, 60);
    GravaTexto(QStringLiteral("FANTASIA"), m_eFantasia);
}

void TConfig::SetLogradouro(const QString& valor)
{
    m_eLogradouro = Tools->LimpaTexto(valor, true, 60);
    GravaTexto(QStringLiteral("LOGRADOURO"), m_eLogradouro);
}

void TConfig::SetNumero(const QString& valor)
{
    m_eNumero = Tools->LimpaTexto(valor, true, 30);
    GravaTexto(QStringLiteral("NUMERO"), m_eNumero);
}

void TConfig::SetTelefone(const QString& valor)
{
    m_eTelefone = Tools->LimpaTexto(valor, true, 30);
    GravaTexto(QStringLiteral("TELEFONE"), m_eTelefone);
}

void TConfig::SetBairro(const QString& valor)
{
    m_eBairro = Tools->LimpaTexto(valor, true, 60);
    GravaTexto(QStringLiteral("BAIRRO"), m_eBairro);
}

void TConfig::SetCEP(int valor)
{
    // As a number the CEP loses its leading zeros: 01234-567 is held as 1234567. Whoever prints it
    // has to fill it up to 8 digits.
    m_eCEP = valor;
    GravaInteiro(QStringLiteral("CEP"), m_eCEP);
}

void TConfig::SetUF(const QString& valor)
{
    m_eUF = Tools->LimpaTexto(valor, true, 2);
    GravaTexto(QStringLiteral("UF"), m_eUF);
}

void TConfig::SetMunicipios(const QString& valor)
{
    m_eMunicipios = Tools->LimpaTexto(valor, true, 60);
    GravaTexto(QStringLiteral("MUNICIPIOS"), m_eMunicipios);
}

void TConfig::SetEmail(const QString& valor)
{
    // Put in lower case after the cleaning, so the stored address does not depend on how it was
    // typed. SetContabilidadeEmail follows the same rule.
    m_eEmail = Tools->LimpaTexto(valor, false, 60).toLower();
    GravaTexto(QStringLiteral("EMAIL"), m_eEmail);
}

void TConfig::SetComplemento(const QString& valor)
{
    m_eComplemento = Tools->LimpaTexto(valor, true, 60);
    GravaTexto(QStringLiteral("COMPLEMENTO"), m_eComplemento);
}

void TConfig::SetIE(const QString& valor)
{
    m_eIE = Tools->LimpaTexto(valor, true, 14);
    GravaTexto(QStringLiteral("IE"), m_eIE);
}

void TConfig::SetIndIEDest(int valor)
{
    m_eIndIEDest = valor;
    GravaInteiro(QStringLiteral("INDIEDEST"), m_eIndIEDest);
}

void TConfig::SetRegime(int valor)
{
    m_eRegime = valor;
    GravaInteiro(QStringLiteral("REGIME"), m_eRegime);
}

void TConfig::SetCodMunic(int valor)
{
    m_eCodMunic = valor;
    GravaInteiro(QStringLiteral("COD_MUNIC"), m_eCodMunic);
}

void TConfig::SetMultaPadrao(Currency valor)
{
    m_eMultaPadrao = valor;
    GravaValor(QStringLiteral("MULTA_PADRAO"), m_eMultaPadrao);
}

void TConfig::SetJurosPadrao(Currency valor)
{
    m_eJurosPadrao = valor;
    GravaValor(QStringLiteral("JUROS_PADRAO"), m_eJurosPadrao);
}

void TConfig::SetCobrarAcrescimoPadrao(bool valor)
{
    m_eCobrarAcrescimoPadrao = valor;
    GravaBooleano(QStringLiteral("COBRAR_ACRESCIMO_PADRAO"), m_eCobrarAcrescimoPadrao);
}

void TConfig::SetBloqueiaAtraso(bool valor)
{
    m_eBloqueiaAtraso = valor;
    GravaBooleano(QStringLiteral("BLOQUEIA_ATRASO"), m_eBloqueiaAtraso);
}

void TConfig::SetMargemPadrao(Currency valor)
{
    m_eMargemPadrao = valor;
    GravaValor(QStringLiteral("MARGEM_PADRAO"), m_eMargemPadrao);
}

void TConfig::SetEtiquetaAuto(bool valor)
{
    m_eEtiquetaAuto = valor;
    GravaBooleano(QStringLiteral("ETIQUETA_AUTO"), m_eEtiquetaAuto);
}

void TConfig::SetPizzaCProd(const QString& valor)
{
    // Put in its final form here, because CarregaConfig takes the stored text as it is.
    m_ePizzaCProd = valor.trimmed().toUpper();
    GravaTexto(QStringLiteral("PIZZA_CPROD"), m_ePizzaCProd);
}

void TConfig::SetBalancaConteudo(int valor)
{
    // 0, 1 and 2 are the values that come back unchanged; LeBalancaConteudo turns other numbers
    // into 0 at the next load.
    m_eBalancaConteudo = valor;
    GravaInteiro(QStringLiteral("BALANCA_CONTEUDO"), m_eBalancaConteudo);
}

void TConfig::SetBalancaPrefixo(const QString& valor)
{
    m_eBalancaPrefixo = NormalizaPrefixoBalanca(valor);
    GravaTexto(QStringLiteral("BALANCA_PREFIXO"), m_eBalancaPrefixo);
}

void TConfig::SetBalancaDigitos(int valor)
{
    m_eBalancaDigitos = Limita(valor, 4, 11);
    GravaInteiro(QStringLiteral("BALANCA_DIGITOS"), m_eBalancaDigitos);
}

void TConfig::SetBalancaValor(int valor)
{
    m_eBalancaValor = Limita(valor, 5, 11);
    GravaInteiro(QStringLiteral("BALANCA_VALOR"), m_eBalancaValor);
}

void TConfig::SetCupomMsgInicio(const QString& valor)
{
    // Stored as typed, without the cleaning that names and addresses go through, so blanks and
    // line breaks placed on purpose stay in the message.
    m_eCupomMsgInicio = valor;
    GravaTexto(QStringLiteral("CUPOM_MSG_INICIO"), m_eCupomMsgInicio);
}

void TConfig::SetCupomMsgFim(const QString& valor)
{
    m_eCupomMsgFim = valor;
    GravaTexto(QStringLiteral("CUPOM_MSG_FIM"), m_eCupomMsgFim);
}

void TConfig::SetCupomImprimeEndereco(bool valor)
{
    m_eCupomImprimeEndereco = valor;
    GravaBooleano(QStringLiteral("CUPOM_IMPRIME_ENDERECO"), m_eCupomImprimeEndereco);
}

void TConfig::SetCupomDeclaracaoDivida(bool valor)
{
    m_eCupomDeclaracaoDivida = valor;
    GravaBooleano(QStringLiteral("CUPOM_DECLARACAO_DIVIDA"), m_eCupomDeclaracaoDivida);
}

void TConfig::SetCupomImprimeRecebimento(bool valor)
{
    m_eCupomImprimeRecebimento = valor;
    GravaBooleano(QStringLiteral("CUPOM_IMPRIME_RECEBIMENTO"), m_eCupomImprimeRecebimento);
}

void TConfig::SetCupomImprimeDespesa(bool valor)
{
    m_eCupomImprimeDespesa = valor;
    GravaBooleano(QStringLiteral("CUPOM_IMPRIME_DESPESA"), m_eCupomImprimeDespesa);
}

void TConfig::SetCupomComFiscal(bool valor)
{
    m_eCupomComFiscal = valor;
    GravaBooleano(QStringLiteral("CUPOM_COM_FISCAL"), m_eCupomComFiscal);
}

void TConfig::SetNFTipoCert(int valor)
{
    m_eNFTipoCert = valor;
    GravaInteiro(QStringLiteral("NF_TIPO_CERT"), m_eNFTipoCert);
}

std::optional<QString> TConfig::DecifraSenhaCert(const QString& gravado)
{
    // Fixes the field name, so whoever only wants to open the certificate password does not have
    // to know which name it was sealed with.
    return DecifraSegredo(gravado, kCampoSenhaCert);
}

std::optional<QString> TConfig::DecifraSegredo(const QString& gravado, const QString& campo)
{
    // Valor antigo, gravado em claro: vale como está até a próxima gravação.
    if (!Cifra::Cifrado(gravado)) return gravado;
    // The key is only read here. ChaveCifra would make a new one when none exists, and a new key
    // could not open a value that is already sealed.
    const std::optional<QByteArray> chave = Cifra::ChaveDeTexto(m_chaveCifra);
    // Sealed value without a usable key, as when Config.ini was started afresh: nullopt, which
    // CarregaConfig turns into the unreadable flag and an empty field.
    if (!chave) return std::nullopt;
    return Cifra::DecifraTexto(gravado, *chave, campo);
}

QString TConfig::CifraSegredo(const QString& claro, const QString& campo)
{
    // An empty secret is kept as empty text, not as a seal around nothing, so clearing it leaves
    // nothing to open later and does not create a key.
    if (claro.isEmpty()) return QString();
    if (Cifra::TamanhoCifrado(int(claro.toUtf8().size())) > 255)
        throw EQuor(Local(QStringLiteral("TConfig"), QStringLiteral("CifraSegredo"), __LINE__) + QuebraMensagem +
                    QStringLiteral("Erro ao salvar a senha!") + QuebraMensagem +
                    QStringLiteral("Erro: a senha é longa demais para ser guardada cifrada (até 150 caracteres)."));
    return Cifra::CifraTexto(claro, ChaveCifra(), campo);
}

// Gives the key that seals the secrets of the CONFIG table and makes it at the first need. Calling
// it may therefore write to Config.ini and throw when the file cannot be saved.
QByteArray TConfig::ChaveCifra()
{
    if (const std::optional<QByteArray> chave = Cifra::ChaveDeTexto(m_chaveCifra)) return *chave;
    const QByteArray nova = Cifra::NovaChave();
    const QString texto = Cifra::ChaveParaTexto(nova);
    // Saved before the key is kept in memory or returned. If the save throws, nothing has been
    // sealed yet; in the other order a secret could go to the table with a key that disappears
    // when the program closes.
    GravaIniTexto(kChaveCifra, texto);
    m_chaveCifra = texto;
    return nova;
}

void TConfig::SetNFSenhaCert(const QString& valor)
{
    const QString claro = valor.trimmed();
    QString gravado;
    if (!claro.isEmpty()) {
        // The limit applies to the sealed text, which is longer than the password because of the
        // prefix, the vector, the tag and the Base64. The size is counted in UTF-8 bytes, so an
        // accented letter weighs two. The test comes before any writing.
        if (Cifra::TamanhoCifrado(int(claro.toUtf8().size())) > 255)
            throw EQuor(Local(QStringLiteral("TConfig"), QStringLiteral("SetNFSenhaCert"), __LINE__) + QuebraMensagem +
                        QStringLiteral("Erro ao salvar a senha do certificado!") + QuebraMensagem +
                        QStringLiteral("Erro: a senha é longa demais para ser guardada cifrada (até 150 caracteres)."));
        gravado = Cifra::CifraTexto(claro, ChaveCifra(), kCampoSenhaCert);
    }
    // The table comes first and the fields after it: if the writing throws, memory still has the
    // password and the flag that match what is stored.
    GravaTexto(kCampoSenhaCert, gravado);
    m_eNFSenhaCert = claro;
    m_eNFSenhaCertIlegivel = false;
}

void TConfig::SetNFDevolucaoRef(int valor)
{
    // A value outside 0 to 2 goes back to 0, not to the nearest limit: 3 becomes 0, while in
    // SetDANFCeSaida it becomes 2.
    m_eNFDevolucaoRef = (valor < 0 || valor > 2) ? 0 : valor;
    GravaInteiro(QStringLiteral("NF_DEVOLUCAO_REF"), m_eNFDevolucaoRef);
}

void TConfig::SetNFItemRepeteNCM(bool valor)
{
    m_eNFItemRepeteNCM = valor;
    GravaBooleano(QStringLiteral("NF_ITEM_REPETE_NCM"), m_eNFItemRepeteNCM);
}

void TConfig::SetNFIdCSC(const QString& valor)
{
    m_eNFIdCSC = Tools->LimpaTexto(valor, false, 20);
    GravaTexto(QStringLiteral("NF_ID_CSC"), m_eNFIdCSC);
}

void TConfig::SetNFCSC(const QString& valor)
{
    const QString claro = Tools->LimpaTexto(valor, false, 40);
    // Cifrado como a senha do certificado (40 caracteres cabem na coluna).
    GravaTexto(kCampoCSC, claro.isEmpty() ? QString() : Cifra::CifraTexto(claro, ChaveCifra(), kCampoCSC));
    // As with the certificate password, the fields change only after the table was written.
    m_eNFCSC = claro;
    m_eNFCSCIlegivel = false;
}

void TConfig::SetNFAmbienteProducao(bool valor)
{
    m_eNFAmbienteProducao = valor;
    GravaBooleano(QStringLiteral("NF_AMBIENTE_PRODUCAO"), m_eNFAmbienteProducao);
}

void TConfig::SetNFContingencia(bool valor)
{
    m_eNFContingencia = valor;
    GravaBooleano(QStringLiteral("NF_CONTINGENCIA"), m_eNFContingencia);
}

void TConfig::SetNFServidorOffline(int valor)
{
    m_eNFServidorOffline = valor;
    GravaInteiro(QStringLiteral("NF_SERVIDOR_OFFLINE"), m_eNFServidorOffline);
}

void TConfig::SetNFAtiva55(bool valor)
{
    m_eNFAtiva55 = valor;
    GravaBooleano(QStringLiteral("NF_ATIVA_55"), m_eNFAtiva55);
}

void TConfig::SetNFAtiva65(bool valor)
{
    m_eNFAtiva65 = valor;
    GravaBooleano(QStringLiteral("NF_ATIVA_65"), m_eNFAtiva65);
}

void TConfig::SetNFAtiva57(bool valor)
{
    m_eNFAtiva57 = valor;
    GravaBooleano(QStringLiteral("NF_ATIVA_57"), m_eNFAtiva57);
}

void TConfig::SetNFAtiva58(bool valor)
{
    m_eNFAtiva58 = valor;
    GravaBooleano(QStringLiteral("NF_ATIVA_58"), m_eNFAtiva58);
}

void TConfig::SetNFAtiva67(bool valor)
{
    m_eNFAtiva67 = valor;
    GravaBooleano(QStringLiteral("NF_ATIVA_67"), m_eNFAtiva67);
}

void TConfig::SetNFSerie55(int valor)
{
    m_eNFSerie55 = valor;
    GravaInteiro(QStringLiteral("NF_SERIE_55"), m_eNFSerie55);
}

void TConfig::SetNFNumero55(int valor)
{
    // Writes over whatever number the table holds. TrocaNFNumero is the form that first checks
    // that nobody else moved it.
    m_eNFNumero55 = valor;
    GravaInteiro(QStringLiteral("NF_NUMERO_55"), m_eNFNumero55);
}

void TConfig::SetNFSerie65(int valor)
{
    m_eNFSerie65 = valor;
    GravaInteiro(QStringLiteral("NF_SERIE_65"), m_eNFSerie65);
}

void TConfig::SetNFNumero65(int valor)
{
    m_eNFNumero65 = valor;
    GravaInteiro(QStringLiteral("NF_NUMERO_65"), m_eNFNumero65);
}

// Gives a reference, so that the functions below read and change the field of the model through
// the same path. An unknown model throws, since there is no field to refer to. A new model needs a
// case here, an entry in the test of LembraNFNumero and its keys in CarregaConfig.
int& TConfig::NumeroDoModelo(int modelo)
{
    switch (modelo) {
    case 55: return m_eNFNumero55;
    case 57: return m_eNFNumero57;
    case 58: return m_eNFNumero58;
    case 65: return m_eNFNumero65;
    case 67: return m_eNFNumero67;
    default:
        throw EQuor(Local(QStringLiteral("TConfig"), QStringLiteral("NumeroDoModelo"), __LINE__) + QuebraMensagem +
                    QStringLiteral("Erro: modelo de documento desconhecido: %1").arg(modelo));
    }
}

void TConfig::LembraNFNumero(int modelo, int valor)
{
    // Changes only the copy in memory; the table is not written. The model is tested first because
    // NumeroDoModelo would throw for an unknown one, and here it is simply ignored.
    if (modelo == 55 || modelo == 57 || modelo == 58 || modelo == 65 || modelo == 67) NumeroDoModelo(modelo) = valor;
}

int TConfig::RecarregaNFNumero(int modelo)
{
    // Found before the connection is opened, so an unknown model throws without reaching the
    // database. If another station took NF_NUMERO_65 from 120 to 121 since the last load, both the
    // field and the result become 121.
    int& numero = NumeroDoModelo(modelo);
    TQuorDB db;
    QString v;
    db.getConfig(QStringLiteral("NF_NUMERO_%1").arg(modelo), v);
    numero = MinimoOuPadrao(LeInteiro(v), 1);
    return numero;
}

// Writes the new number only if the table still has the expected one. With esperado 120 and novo
// 121: if the table has 120, it becomes 121, atual is 121 and the result is true. If another
// station already left 123 there, nothing is written, atual and the field become 123 and the
// result is false, so the caller can decide again from the real number.
bool TConfig::TrocaNFNumero(int modelo, int esperado, int novo, int& atual)
{
    int& numero = NumeroDoModelo(modelo);
    const QString campo = QStringLiteral("NF_NUMERO_%1").arg(modelo);
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        // Reading, comparing and writing share one transaction because the lock lasts only as long
        // as it does. In separate transactions two stations could both read 120 and both use it.
        TTransacao transacao(db);
        // A linha fica travada até o commit: quem emite nesse meio tempo espera.
        q.Close();
        q.SetSQL(QStringLiteral("SELECT VALOR FROM CONFIG WHERE CAMPO = :CAMPO WITH LOCK"));
        q.ParamByName(QStringLiteral("CAMPO")).SetString(campo);
        q.Open();
        // A missing row is read as empty text and counts as number 1, as in CarregaConfig. UPDATE
        // OR INSERT then creates the row.
        const QString texto = q.Eof() ? QString() : q.FieldByName(QStringLiteral("VALOR")).AsString();
        q.Close();
        atual = MinimoOuPadrao(LeInteiro(texto), 1);
        if (atual != esperado) {
            // Ends the transaction before returning, which releases the row for whoever is waiting
            // for it.
            transacao.Desfaz();
            numero = atual;
            return false;
        }
        q.SetSQL(QStringLiteral("UPDATE OR INSERT INTO CONFIG(CAMPO, VALOR) VALUES(:CAMPO, :VALOR) MATCHING (CAMPO)"));
        q.ParamByName(QStringLiteral("CAMPO")).SetString(campo);
        q.ParamByName(QStringLiteral("VALOR")).SetString(QString::number(novo));
        q.ExecSQL();
        transacao.Confirma();
    } catch (const std::exception& e) {
        // Any failure, a refused lock included, leaves as EQuor with the model in the text. The
        // field still has the old number, because it changes only below.
        throw EQuor(Local(QStringLiteral("TConfig"), QStringLiteral("TrocaNFNumero"), __LINE__) + QuebraMensagem +
                    QStringLiteral("Erro ao salvar a numeração do modelo %1!").arg(modelo) + QuebraMensagem +
                    QStringLiteral("Erro: ") + TextoErro(e));
    }
    // Only after the commit: a number that did not reach the table must not be used from memory.
    numero = novo;
    atual = novo;
    return true;
}

void TConfig::SetNFSerie57(int valor)
{
    m_eNFSerie57 = valor;
    GravaInteiro(QStringLiteral("NF_SERIE_57"), m_eNFSerie57);
}

void TConfig::SetNFNumero57(int valor)
{
    m_eNFNumero57 = valor;
    GravaInteiro(QStringLiteral("NF_NUMERO_57"), m_eNFNumero57);
}

void TConfig::SetNFSerie58(int valor)
{
    m_eNFSerie58 = valor;
    GravaInteiro(QStringLiteral("NF_SERIE_58"), m_eNFSerie58);
}

void TConfig::SetNFNumero58(int valor)
{
    m_eNFNumero58 = valor;
    GravaInteiro(QStringLiteral("NF_NUMERO_58"), m_eNFNumero58);
}

void TConfig::SetNFSerie67(int valor)
{
    m_eNFSerie67 = valor;
    GravaInteiro(QStringLiteral("NF_SERIE_67"), m_eNFSerie67);
}

void TConfig::SetNFNumero67(int valor)
{
    m_eNFNumero67 = valor;
    GravaInteiro(QStringLiteral("NF_NUMERO_67"), m_eNFNumero67);
}

void TConfig::SetNFRNTRC(const QString& valor)
{
    m_eNFRNTRC = Tools->LimpaTexto(valor, true, 8);
    GravaTexto(QStringLiteral("NF_RNTRC"), m_eNFRNTRC);
}

void TConfig::SetNFCupomLargura(int valor)
{
    m_eNFCupomLargura = valor;
    GravaInteiro(QStringLiteral("NF_CUPOM_LARGURA"), m_eNFCupomLargura);
}

void TConfig::SetNFCupomMargEsq(int valor)
{
    m_eNFCupomMargEsq = valor;
    GravaInteiro(QStringLiteral("NF_CUPOM_MARG_ESQ"), m_eNFCupomMargEsq);
}

void TConfig::SetNFCupomMargCima(int valor)
{
    m_eNFCupomMargCima = valor;
    GravaInteiro(QStringLiteral("NF_CUPOM_MARG_CIMA"), m_eNFCupomMargCima);
}

void TConfig::SetNFCupomMargDir(int valor)
{
    m_eNFCupomMargDir = valor;
    GravaInteiro(QStringLiteral("NF_CUPOM_MARG_DIR"), m_eNFCupomMargDir);
}

void TConfig::SetNFCupomMargBaixo(int valor)
{
    m_eNFCupomMargBaixo = valor;
    GravaInteiro(QStringLiteral("NF_CUPOM_MARG_BAIXO"), m_eNFCupomMargBaixo);
}

void TConfig::SetContabilidadeID(int valor)
{
    // The same default that CarregaConfig uses: 0 or a negative number becomes 5.
    m_eContabilidadeID = valor < 1 ? 5 : valor;
    GravaInteiro(QStringLiteral("CONTABILIDADE_ID"), m_eContabilidadeID);
}

void TConfig::SetContabilidadeEmail(const QString& valor)
{
    m_eContabilidadeEmail = Tools->LimpaTexto(valor, false, 60).toLower();
    GravaTexto(QStringLiteral("CONTABILIDADE_EMAIL"), m_eContabilidadeEmail);
}

// ---------------------------------------------------------------------------
// Pastas de schemas

namespace {

bool TemXsd(const QString& pasta)
{
    // Looks only at files directly in the folder, not in its subfolders, and capitals in the
    // extension make no difference. A folder that does not exist gives an empty list and therefore
    // false.
    return !QDir(pasta).entryList({QStringLiteral("*.xsd")}, QDir::Files).isEmpty();
}

} // namespace

QString PastaDeSchemas(const QString& configurada)
{
    QString t = configurada.trimmed();
    if (t.isEmpty()) t = QStringLiteral("Schemas");
    if (t.startsWith(QLatin1String(".\\")) || t.startsWith(QLatin1String("./"))) t.remove(0, 2);
    QString p = CaminhoPrograma(t);
    // Callers join subfolder names directly to the result: without the slash, Schemas followed by
    // NFe/ would become SchemasNFe/.
    if (!p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
    return p;
}

QString PastaDeSchemasNFe(const QString& configurada)
{
    const QString p = PastaDeSchemas(configurada);
    // A configured folder that already has .xsd files wins, so pointing straight at a schema
    // package works without the subfolders below.
    if (TemXsd(p)) return p;
    // The order is the preference: when both folders have schemas, the versioned one is used and
    // the plain NFe/ is not looked at.
    for (const QString& sub : {QStringLiteral("NFe/PL_010b_V1.30/"), QStringLiteral("NFe/")}) {
        if (TemXsd(p + sub)) return p + sub;
    }
    // No schema was found in any of the places. A path is still returned, NFe/ if that folder
    // exists and the base folder if not, so a result from here does not prove that there are
    // schemas in it.
    if (QFileInfo(p + QStringLiteral("NFe")).isDir()) return p + QStringLiteral("NFe/");
    return p;
}
