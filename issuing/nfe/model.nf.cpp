/*
 * Keeps the NF header of models 55 and 65 in the database: lists, loads, creates, edits, imports,
 * clones and deletes it, stores the SEFAZ answers and records number ranges voided without a note.
 * Edits and status changes are conditional statements with RETURNING, so the check and the write
 * are one step, and no ID back means the note was not in a state that allows it. Numbers come from
 * a counter row in CONFIG, reserved in the transaction that inserts the note; the copy in Config
 * follows after the commit. A caller sets action and NF before salvar, while several free
 * functions work on the caller's connection with the same SQL and parameter helpers.
 */
#include "issuing/nfe/model.nf.h"
#include "data/QuorEstacao.h"
#include "data/QuorConfigPapel.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/FirebirdCliente.h"
#include "data/QuorDB.h"
#include "data/model.auditoria.h"
#include "issuing/documento/model.documento_comum.h"
#include "issuing/nfe/model.nf_comum.h"
#include "issuing/nfe/model.nf_envio.h"
#include "issuing/nfe/model.nf_substituicao.h"
#include "masterdata/model.cliente_fornecedor_comum.h"
#include "platform/EstadosBR.h"

#include <QRandomGenerator>
#include <QStandardItemModel>
#include <QThread>

#include <algorithm>

using namespace NFComum;

namespace {

const QString ClasseNFModel = QStringLiteral("TNFModel");
const QString Unidade = QStringLiteral("model.nf");

// The line comes from the caller's __LINE__, so the message points at the refusal itself and not
// at this wrapper.
void Aviso(const QString& metodo, int linha, const QString& mensagem)
{
    AvisoNF(ClasseNFModel, metodo, linha, mensagem);
}

// Tabelas filhas aceitas pela trava de edição (o nome vai no texto do SQL).
const QStringList TabelasFilhas = {QStringLiteral("NF_ITENS"), QStringLiteral("NF_PAG"), QStringLiteral("NF_VOL"),
                                   QStringLiteral("NF_DUP"), QStringLiteral("NF_REF")};

// Condição de uma NF sem versão enviada à espera de desfecho, nem assinada
// em contingência à espera da transmissão: enquanto a SEFAZ pode ter o
// documento, ou o consumidor já levou o DANFCe dele, a nota não muda, não
// some e não é inutilizada.
const QString SemEnvioPendente =
    QStringLiteral("   AND NOT EXISTS (SELECT 1 FROM NF_ENVIOS E WHERE E.ID_NF = NF.ID AND E.RESULTADO IN (0, 4))");

// Used when the situation alone (draft or rejected) would allow the change, so the text has to
// explain the sending that is still open.
const QString TextoEnvioPendente =
    QStringLiteral("Esta NF foi enviada à SEFAZ e a resposta não chegou: ela pode estar autorizada. Use Consultar "
                   "(ou Transmitir, que consulta antes) — até lá ela não pode ser alterada, excluída nem "
                   "inutilizada.");

// The contingency counterpart of the text above: SemEnvioAguardando picks it when NFEmContingencia
// answers true for the note.
const QString TextoEmContingencia =
    QStringLiteral("Esta NF foi emitida em CONTINGÊNCIA e o DANFCe já foi entregue: ela aguarda a transmissão à "
                   "SEFAZ, que o programa faz sozinho quando a comunicação voltar (ou use Transmitir). Até lá ela "
                   "não pode ser alterada, excluída nem inutilizada.");

// Names the CONFIG row that holds the next number of the model. Whatever is not 55 falls to the
// counter of 65, so a wrong model would use up numbers of model 65: check the model before
// reserving.
QString CampoContador(int modelo)
{
    return modelo == 55 ? QStringLiteral("NF_NUMERO_55") : QStringLiteral("NF_NUMERO_65");
}

// Gives the number a counter starts from when its row is missing or blank.
int NumeroEmMemoria(int modelo)
{
    // Configurações que a função lê (numeração fiscal); encobre o Config global.
    const TConfigPapeis<IConfigNumeracao> Config;
    const int n = modelo == 55 ? Config->GetNFNumero55() : Config->GetNFNumero65();
    // Floors the setting at 1, so a stored 0 or a negative value cannot start a series below the
    // first valid number.
    return std::max(1, n);
}

// Formas gravadas da mesma série ("1", "01", "001").
QStringList FormasSerie(const QString& serieNormalizada)
{
    QStringList formas;
    // A blank series has no forms. CondicaoNumeroNaSerie answers that empty list with an IS NULL
    // test, and PoeSerie then has no parameter to set.
    if (serieNormalizada.isEmpty()) return formas;
    QString s = serieNormalizada;
    formas << s;
    // Pads up to three characters: "1" gives "1", "01" and "001", "12" gives "12" and "012", and
    // "123" gives only itself.
    while (s.size() < 3) {
        s.prepend(QLatin1Char('0'));
        formas << s;
    }
    return formas;
}

// Condição "o modelo :MODELO, a série numa das formas (parâmetros
// :SERIE0.., postos por PoeSerie) e o número em `condicaoNumero`". Cada forma
// leva o modelo, a série e o número juntos, e vai direto ao índice único
// deles: com as formas num OR à parte, o servidor só usaria o modelo do
// índice e passaria por todas as notas do modelo (a venda ficaria mais cara a
// cada nota guardada).
QString CondicaoNumeroNaSerie(const QString& serieNormalizada, const QString& condicaoNumero)
{
    const QStringList formas = FormasSerie(serieNormalizada);
    // A note without series is stored with SERIE NULL, and NULL never satisfies an equals test, so
    // this case needs its own condition.
    if (formas.isEmpty()) return QStringLiteral("(MODELO = :MODELO AND SERIE IS NULL AND %1)").arg(condicaoNumero);
    QStringList partes;
    // For the series "12" the parts are one group with :SERIE0 ("12") and one with :SERIE1
    // ("012"). The model and number parameters repeat in each group under the same name, so the
    // caller sets them once.
    for (int i = 0; i < formas.size(); ++i)
        partes << QStringLiteral("(MODELO = :MODELO AND SERIE = :SERIE%1 AND %2)").arg(i).arg(condicaoNumero);
    // The outer parentheses keep the OR together: ExisteNumero appends an AND after this text,
    // which would otherwise bind to the last form alone.
    return QStringLiteral("(") + partes.join(QStringLiteral(" OR ")) + QStringLiteral(")");
}

// Fills the :SERIE0, :SERIE1... left by CondicaoNumeroNaSerie. Both walk FormasSerie in the same
// order, so they must receive the same normalised series; with another one the names and the
// values would no longer pair up.
void PoeSerie(TQuorQuery& q, const QString& serieNormalizada)
{
    const QStringList formas = FormasSerie(serieNormalizada);
    for (int i = 0; i < formas.size(); ++i) q.ParamByName(QStringLiteral("SERIE%1").arg(i)).SetString(formas[i]);
}

// Já existe outra nota do modelo com a série (em qualquer forma) e o número?
bool ExisteNumero(TQuorDB& db, int modelo, const QString& serieNormalizada, int nnf, int idIgnorado)
{
    // Runs on Query2, so the statement the caller keeps in db.Query is not replaced by this check.
    TQuorQuery& q = db.Query2;
    q.ClearSQL();
    q.AddSQL(QStringLiteral("SELECT FIRST 1 ID FROM NF"));
    q.AddSQL(QStringLiteral("WHERE ") + CondicaoNumeroNaSerie(serieNormalizada, QStringLiteral("NNF = :NNF")) +
             QStringLiteral(" AND ID <> :ID"));
    q.ParamByName(QStringLiteral("MODELO")).SetInteger(modelo);
    PoeSerie(q, serieNormalizada);
    q.ParamByName(QStringLiteral("NNF")).SetInteger(nnf);
    // Leaves out the note being edited, which would otherwise collide with itself. FaixasSemNotaNF
    // passes 0, which no saved note has, so there every note counts.
    q.ParamByName(QStringLiteral("ID")).SetInteger(idIgnorado);
    q.Open();
    const bool existe = !q.Eof();
    q.Close();
    return existe;
}

// Reserva o próximo número do contador na transação do db (a linha fica presa
// até ela terminar). Um número que já existe nesta série (nota importada ou
// renumerada em cima do contador) é pulado: ele já está tomado. Sem a linha
// do contador (o UPDATE devolve uma linha de nulos) ou com um valor que não é
// um número positivo, lança: a transação de quem chama é desfeita e nenhuma
// nota sai com número 0. Com criaContador, o contador sem linha (ou em
// branco) começa no número em memória, na mesma leitura da reserva.
// O número já está numa nota da série, ou numa faixa inutilizada sem nota
// (NF_EVENTOS sem ID_NF, com a faixa na CHAVE: FaixaInutilizada)? Um
// comando só (a reserva pergunta a cada número).
bool NumeroIndisponivel(TQuorDB& db, int modelo, const QString& serieNormalizada, int nnf)
{
    int valorSerie = 0;
    // Only the numeric value is wanted here: the voided ranges carry the series as three digits,
    // while the note condition uses its text forms. A blank series gives 0.
    NormalizaSerieNF(serieNormalizada, &valorSerie);
    TQuorQuery& q = db.Query2;
    q.ClearSQL();
    // RDB$DATABASE has a single row, so this returns one row exactly when one of the two EXISTS
    // holds, and none when the number is free.
    q.AddSQL(QStringLiteral("SELECT 1 FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM NF WHERE ") +
             CondicaoNumeroNaSerie(serieNormalizada, QStringLiteral("NNF = :NNF")) + QStringLiteral(")"));
    q.AddSQL(QStringLiteral("  OR EXISTS (SELECT 1 FROM NF_EVENTOS E WHERE E.ID_NF IS NULL AND E.TIPO = 3"));
    // CHAVE holds model (2), series (3), first number (9) and last number (9), so the first starts
    // at position 6 and the last at 15. Model 55, series 1, range 10 to 20 is "55001" followed by
    // "000000010" and "000000020"; the number 15, written "000000015", lies between them and is
    // unavailable.
    q.AddSQL(QStringLiteral("    AND E.CHAVE STARTING WITH :FAIXA AND SUBSTRING(E.CHAVE FROM 6 FOR 9) <= :NNF9"));
    q.AddSQL(QStringLiteral("    AND SUBSTRING(E.CHAVE FROM 15 FOR 9) >= :NNF9)"));
    q.ParamByName(QStringLiteral("MODELO")).SetInteger(modelo);
    PoeSerie(q, serieNormalizada);
    q.ParamByName(QStringLiteral("NNF")).SetInteger(nnf);
    // Builds the five-character prefix of the range key: model 65 and series 2 give "65002". It
    // has to match the widths FaixaInutilizada writes, or the voided ranges would not be found.
    q.ParamByName(QStringLiteral("FAIXA"))
        .SetString(QStringLiteral("%1%2").arg(modelo, 2, 10, QLatin1Char('0')).arg(std::max(0, valorSerie), 3, 10, QLatin1Char('0')));
    // The zeros on the left are what make the text comparison agree with the numeric one: without
    // them "9" would sort after "10".
    q.ParamByName(QStringLiteral("NNF9")).SetString(QStringLiteral("%1").arg(nnf, 9, 10, QLatin1Char('0')));
    q.Open();
    const bool indisponivel = !q.Eof();
    q.Close();
    return indisponivel;
}

// Joins the shared reservation with the NF's own rule for a taken number. The lambda is asked
// about each candidate, so a number with a note or inside a voided range is passed over. Call it
// inside the transaction that will insert the note: the two then stand or fall together.
int ReservaNumero(TQuorDB& db, const QString& campo, int modelo, const QString& serie, bool criaContador = false)
{
    // Carries the start number of a missing counter. It reaches the shared function only when
    // criaContador is true; without it a missing counter ends in the exception below.
    const DocumentoComum::TContadorQueFalta falta{modelo, NumeroEmMemoria(modelo)};
    const QString s = NormalizaSerieNF(serie);
    const int numero = DocumentoComum::ReservaNumero(
        db, campo, s, [&](int n) { return NumeroIndisponivel(db, modelo, s, n); }, criaContador ? &falta : nullptr);
    if (numero <= 0)
        throw EQuor(QStringLiteral("O contador da numeração (%1) não foi encontrado no banco ou não tem um número "
                                   "válido. Nenhuma nota foi gravada: confira o próximo número nas configurações e "
                                   "salve de novo.")
                        .arg(campo));
    return numero;
}

// Conferências de uma NF nova ou editada antes de gravar (avisam na recusa).
bool ModeloValidoParaSalvar(int modelo)
{
    // A model of 0, which InsereNFNaTransacao passes for a null note, is refused here as well.
    if (modelo == 65 || modelo == 55) return true;
    Aviso(QStringLiteral("salvar"), __LINE__, QStringLiteral("Modelo da NF inválido (use 65 ou 55)!"));
    return false;
}

// Série em branco ou de 0 a 999.
bool SerieValida(const INF& nf)
{
    int valorSerie = 0;
    // Text that is not a number leaves -1 in valorSerie and is refused, although the normalised
    // text returned for it is "0". That is why the test below looks at the value and not at the
    // text.
    NormalizaSerieNF(nf.GetSERIE(), &valorSerie);
    return nf.GetSERIE().trimmed().isEmpty() || (valorSerie >= 0 && valorSerie <= 999);
}

// The variant that warns by itself, for InsereNFNaTransacao; salvar hands the plain result of
// SerieValida to the shared checks instead.
bool SerieValidaParaSalvar(const INF& nf)
{
    if (SerieValida(nf)) return true;
    Aviso(QStringLiteral("salvar"), __LINE__, QStringLiteral("Série inválida (use de 0 a 999)!"));
    return false;
}

// Texto que vai para coluna opcional: NULL quando em branco.
const auto TextoOuNulo = DocumentoComum::PoeTextoOuNulo;

void InteiroOuNulo(TQuorQuery& q, const QString& nome, int valor)
{
    // In the optional columns served here (client, and the municipality and CEP of delivery and
    // pickup) 0 means not informed, and it is stored as NULL.
    if (valor == 0) q.ParamByName(nome).Clear();
    else q.ParamByName(nome).SetInteger(valor);
}

// Parâmetros comuns à inclusão e à alteração.
void PoeParametros(TQuorQuery& q, const INF& nf)
{
    // Two rules for text: txt stores a blank as NULL, while dest keeps the recipient's value as it
    // comes, blank included, which is why the list wraps those columns in NULLIF. A new header
    // column has to enter SqlInsere, SqlAltera, SqlImporta, this function and LeNFDaConsulta
    // together.
    auto txt = [&q](const char* nome, const QString& v) { TextoOuNulo(q, QString::fromLatin1(nome), v); };
    auto dest = [&q](const char* nome, const QString& v) { q.ParamByName(QString::fromLatin1(nome)).SetString(v); };
    auto inteiro = [&q](const char* nome, int v) { q.ParamByName(QString::fromLatin1(nome)).SetInteger(v); };

    // A negative client ID is brought to 0 first, so it also ends as NULL.
    InteiroOuNulo(q, QStringLiteral("ID_CLIENTE"), nf.GetID_CLIENTE() > 0 ? nf.GetID_CLIENTE() : 0);
    txt("NATOP", nf.GetNATOP());
    // An invalid QDate means no exit date and has to clear the parameter; the time below follows
    // the same rule on its own, so one can be filled without the other.
    if (nf.GetDATA_SAI_ENT().isValid()) q.ParamByName(QStringLiteral("DATA_SAI_ENT")).SetDate(nf.GetDATA_SAI_ENT());
    else q.ParamByName(QStringLiteral("DATA_SAI_ENT")).Clear();
    if (nf.GetHORA_SAI_ENT().isValid()) q.ParamByName(QStringLiteral("HORA_SAI_ENT")).SetTime(nf.GetHORA_SAI_ENT());
    else q.ParamByName(QStringLiteral("HORA_SAI_ENT")).Clear();
    inteiro("TPNF", nf.GetTPNF());
    inteiro("IDDEST", nf.GetIDDEST());
    inteiro("FINNFE", nf.GetFINNFE());
    inteiro("INDFINAL", nf.GetINDFINAL());
    inteiro("INDPRES", nf.GetINDPRES());
    inteiro("TPEMIS", nf.GetTPEMIS());

    dest("DEST_CNPJCPF", nf.GetDEST_CNPJCPF());
    dest("DEST_IE", nf.GetDEST_IE());
    inteiro("DEST_INDIEDEST", nf.GetDEST_INDIEDEST());
    dest("DEST_XNOME", nf.GetDEST_XNOME());
    dest("DEST_XLGR", nf.GetDEST_XLGR());
    dest("DEST_NRO", nf.GetDEST_NRO());
    dest("DEST_XCPL", nf.GetDEST_XCPL());
    dest("DEST_XBAIRRO", nf.GetDEST_XBAIRRO());
    inteiro("DEST_CMUN", nf.GetDEST_CMUN());
    dest("DEST_XMUN", nf.GetDEST_XMUN());
    dest("DEST_UF", nf.GetDEST_UF());
    inteiro("DEST_CEP", nf.GetDEST_CEP());
    dest("DEST_FONE", nf.GetDEST_FONE());
    dest("DEST_EMAIL", nf.GetDEST_EMAIL());

    // Delivery and pickup are optional blocks: a note without them keeps these text columns NULL,
    // unlike the recipient above.
    txt("ENTREGA_CNPJCPF", nf.GetENTREGA_CNPJCPF());
    txt("ENTREGA_XNOME", nf.GetENTREGA_XNOME());
    txt("ENTREGA_XLGR", nf.GetENTREGA_XLGR());
    txt("ENTREGA_NRO", nf.GetENTREGA_NRO());
    txt("ENTREGA_XCPL", nf.GetENTREGA_XCPL());
    txt("ENTREGA_XBAIRRO", nf.GetENTREGA_XBAIRRO());
    InteiroOuNulo(q, QStringLiteral("ENTREGA_CMUN"), nf.GetENTREGA_CMUN());
    txt("ENTREGA_XMUN", nf.GetENTREGA_XMUN());
    txt("ENTREGA_UF", nf.GetENTREGA_UF());
    InteiroOuNulo(q, QStringLiteral("ENTREGA_CEP"), nf.GetENTREGA_CEP());
    txt("ENTREGA_FONE", nf.GetENTREGA_FONE());
    txt("ENTREGA_EMAIL", nf.GetENTREGA_EMAIL());
    txt("ENTREGA_IE", nf.GetENTREGA_IE());

    txt("RETIRADA_CNPJCPF", nf.GetRETIRADA_CNPJCPF());
    txt("RETIRADA_XNOME", nf.GetRETIRADA_XNOME());
    txt("RETIRADA_XLGR", nf.GetRETIRADA_XLGR());
    txt("RETIRADA_NRO", nf.GetRETIRADA_NRO());
    txt("RETIRADA_XCPL", nf.GetRETIRADA_XCPL());
    txt("RETIRADA_XBAIRRO", nf.GetRETIRADA_XBAIRRO());
    InteiroOuNulo(q, QStringLiteral("RETIRADA_CMUN"), nf.GetRETIRADA_CMUN());
    txt("RETIRADA_XMUN", nf.GetRETIRADA_XMUN());
    txt("RETIRADA_UF", nf.GetRETIRADA_UF());
    InteiroOuNulo(q, QStringLiteral("RETIRADA_CEP"), nf.GetRETIRADA_CEP());
    txt("RETIRADA_FONE", nf.GetRETIRADA_FONE());
    txt("RETIRADA_EMAIL", nf.GetRETIRADA_EMAIL());
    txt("RETIRADA_IE", nf.GetRETIRADA_IE());

    inteiro("MODFRETE", nf.GetMODFRETE());
    txt("TRANSP_CNPJCPF", nf.GetTRANSP_CNPJCPF());
    txt("TRANSP_IE", nf.GetTRANSP_IE());
    txt("TRANSP_XNOME", nf.GetTRANSP_XNOME());
    txt("TRANSP_XENDER", nf.GetTRANSP_XENDER());
    txt("TRANSP_XMUN", nf.GetTRANSP_XMUN());
    txt("TRANSP_UF", nf.GetTRANSP_UF());
    txt("VEIC_PLACA", nf.GetVEIC_PLACA());
    txt("VEIC_UF", nf.GetVEIC_UF());
    txt("VEIC_RNTC", nf.GetVEIC_RNTC());

    txt("FAT_NFAT", nf.GetFAT_NFAT());
    // The invoice amounts go in as they are: a zero stays zero here and is not turned into NULL.
    q.ParamByName(QStringLiteral("FAT_VORIG")).SetCurrency(nf.GetFAT_VORIG());
    q.ParamByName(QStringLiteral("FAT_VDESC")).SetCurrency(nf.GetFAT_VDESC());
    q.ParamByName(QStringLiteral("FAT_VLIQ")).SetCurrency(nf.GetFAT_VLIQ());
    txt("INFADFISCO", nf.GetINFADFISCO());
    txt("INFCPL", nf.GetINFCPL());
    q.ParamByName(QStringLiteral("LEI_TRANSP_FISCAL")).SetBoolean(nf.GetLEI_TRANSP_FISCAL());
}

// Columns and values pair up by position, so a change in one list needs the same change at the
// same place in the other. SITUACAO is fixed at 0: a note created here starts as a draft, without
// key, protocol or XML. PoeParametros fills the shared fields and Insere the ones that belong only
// to the creation.
const char* const SqlInsere[] = {
    "INSERT INTO NF",
    "  (ID_VENDA, ID_CLIENTE, ID_USUARIO, MODELO, SERIE, NNF, NATOP,",
    "   DATA_SAI_ENT, HORA_SAI_ENT, TPNF, IDDEST, FINNFE, INDFINAL, INDPRES, TPEMIS,",
    "   TPAMB, CRT,",
    "   DEST_CNPJCPF, DEST_IE, DEST_INDIEDEST, DEST_XNOME, DEST_XLGR, DEST_NRO, DEST_XCPL,",
    "   DEST_XBAIRRO, DEST_CMUN, DEST_XMUN, DEST_UF, DEST_CEP, DEST_FONE, DEST_EMAIL,",
    "   ENTREGA_CNPJCPF, ENTREGA_XNOME, ENTREGA_XLGR, ENTREGA_NRO, ENTREGA_XCPL,",
    "   ENTREGA_XBAIRRO, ENTREGA_CMUN, ENTREGA_XMUN, ENTREGA_UF, ENTREGA_CEP,",
    "   ENTREGA_FONE, ENTREGA_EMAIL, ENTREGA_IE,",
    "   RETIRADA_CNPJCPF, RETIRADA_XNOME, RETIRADA_XLGR, RETIRADA_NRO, RETIRADA_XCPL,",
    "   RETIRADA_XBAIRRO, RETIRADA_CMUN, RETIRADA_XMUN, RETIRADA_UF, RETIRADA_CEP,",
    "   RETIRADA_FONE, RETIRADA_EMAIL, RETIRADA_IE,",
    "   MODFRETE, TRANSP_CNPJCPF, TRANSP_IE, TRANSP_XNOME, TRANSP_XENDER,",
    "   TRANSP_XMUN, TRANSP_UF, VEIC_PLACA, VEIC_UF, VEIC_RNTC,",
    "   FAT_NFAT, FAT_VORIG, FAT_VDESC, FAT_VLIQ,",
    "   INFADFISCO, INFCPL, LEI_TRANSP_FISCAL,",
    "   SITUACAO, DATA_CADASTRO, HORA_CADASTRO, ESTACAO)",
    "VALUES",
    "  (:ID_VENDA, :ID_CLIENTE, :ID_USUARIO, :MODELO, :SERIE, :NNF, :NATOP,",
    "   :DATA_SAI_ENT, :HORA_SAI_ENT, :TPNF, :IDDEST, :FINNFE, :INDFINAL, :INDPRES, :TPEMIS,",
    "   :TPAMB, :CRT,",
    "   :DEST_CNPJCPF, :DEST_IE, :DEST_INDIEDEST, :DEST_XNOME, :DEST_XLGR, :DEST_NRO, :DEST_XCPL,",
    "   :DEST_XBAIRRO, :DEST_CMUN, :DEST_XMUN, :DEST_UF, :DEST_CEP, :DEST_FONE, :DEST_EMAIL,",
    "   :ENTREGA_CNPJCPF, :ENTREGA_XNOME, :ENTREGA_XLGR, :ENTREGA_NRO, :ENTREGA_XCPL,",
    "   :ENTREGA_XBAIRRO, :ENTREGA_CMUN, :ENTREGA_XMUN, :ENTREGA_UF, :ENTREGA_CEP,",
    "   :ENTREGA_FONE, :ENTREGA_EMAIL, :ENTREGA_IE,",
    "   :RETIRADA_CNPJCPF, :RETIRADA_XNOME, :RETIRADA_XLGR, :RETIRADA_NRO, :RETIRADA_XCPL,",
    "   :RETIRADA_XBAIRRO, :RETIRADA_CMUN, :RETIRADA_XMUN, :RETIRADA_UF, :RETIRADA_CEP,",
    "   :RETIRADA_FONE, :RETIRADA_EMAIL, :RETIRADA_IE,",
    "   :MODFRETE, :TRANSP_CNPJCPF, :TRANSP_IE, :TRANSP_XNOME, :TRANSP_XENDER,",
    "   :TRANSP_XMUN, :TRANSP_UF, :VEIC_PLACA, :VEIC_UF, :VEIC_RNTC,",
    "   :FAT_NFAT, :FAT_VORIG, :FAT_VDESC, :FAT_VLIQ,",
    "   :INFADFISCO, :INFCPL, :LEI_TRANSP_FISCAL,",
    "   0, :DATA_CADASTRO, :HORA_CADASTRO, :ESTACAO)",
    "RETURNING(ID)",
};

// The WHERE repeats the edit rule inside the statement, so a note transmitted by another station
// after the screen was opened is not overwritten: no ID comes back and Altera finds out why.
// Model, sale, user, environment and CRT are not in the SET, so an edit leaves them as the
// creation wrote them.
const char* const SqlAltera[] = {
    "UPDATE NF SET",
    "  ID_CLIENTE = :ID_CLIENTE, SERIE = :SERIE, NNF = :NNF, NATOP = :NATOP,",
    "  DATA_SAI_ENT = :DATA_SAI_ENT, HORA_SAI_ENT = :HORA_SAI_ENT,",
    "  TPNF = :TPNF, IDDEST = :IDDEST, FINNFE = :FINNFE, INDFINAL = :INDFINAL,",
    "  INDPRES = :INDPRES, TPEMIS = :TPEMIS,",
    "  DEST_CNPJCPF = :DEST_CNPJCPF, DEST_IE = :DEST_IE, DEST_INDIEDEST = :DEST_INDIEDEST,",
    "  DEST_XNOME = :DEST_XNOME, DEST_XLGR = :DEST_XLGR, DEST_NRO = :DEST_NRO,",
    "  DEST_XCPL = :DEST_XCPL, DEST_XBAIRRO = :DEST_XBAIRRO, DEST_CMUN = :DEST_CMUN,",
    "  DEST_XMUN = :DEST_XMUN, DEST_UF = :DEST_UF, DEST_CEP = :DEST_CEP,",
    "  DEST_FONE = :DEST_FONE, DEST_EMAIL = :DEST_EMAIL,",
    "  ENTREGA_CNPJCPF = :ENTREGA_CNPJCPF, ENTREGA_XNOME = :ENTREGA_XNOME,",
    "  ENTREGA_XLGR = :ENTREGA_XLGR, ENTREGA_NRO = :ENTREGA_NRO, ENTREGA_XCPL = :ENTREGA_XCPL,",
    "  ENTREGA_XBAIRRO = :ENTREGA_XBAIRRO, ENTREGA_CMUN = :ENTREGA_CMUN,",
    "  ENTREGA_XMUN = :ENTREGA_XMUN, ENTREGA_UF = :ENTREGA_UF, ENTREGA_CEP = :ENTREGA_CEP,",
    "  ENTREGA_FONE = :ENTREGA_FONE, ENTREGA_EMAIL = :ENTREGA_EMAIL, ENTREGA_IE = :ENTREGA_IE,",
    "  RETIRADA_CNPJCPF = :RETIRADA_CNPJCPF, RETIRADA_XNOME = :RETIRADA_XNOME,",
    "  RETIRADA_XLGR = :RETIRADA_XLGR, RETIRADA_NRO = :RETIRADA_NRO, RETIRADA_XCPL = :RETIRADA_XCPL,",
    "  RETIRADA_XBAIRRO = :RETIRADA_XBAIRRO, RETIRADA_CMUN = :RETIRADA_CMUN,",
    "  RETIRADA_XMUN = :RETIRADA_XMUN, RETIRADA_UF = :RETIRADA_UF, RETIRADA_CEP = :RETIRADA_CEP,",
    "  RETIRADA_FONE = :RETIRADA_FONE, RETIRADA_EMAIL = :RETIRADA_EMAIL, RETIRADA_IE = :RETIRADA_IE,",
    "  MODFRETE = :MODFRETE, TRANSP_CNPJCPF = :TRANSP_CNPJCPF, TRANSP_IE = :TRANSP_IE,",
    "  TRANSP_XNOME = :TRANSP_XNOME, TRANSP_XENDER = :TRANSP_XENDER,",
    "  TRANSP_XMUN = :TRANSP_XMUN, TRANSP_UF = :TRANSP_UF,",
    "  VEIC_PLACA = :VEIC_PLACA, VEIC_UF = :VEIC_UF, VEIC_RNTC = :VEIC_RNTC,",
    "  FAT_NFAT = :FAT_NFAT, FAT_VORIG = :FAT_VORIG,",
    "  FAT_VDESC = :FAT_VDESC, FAT_VLIQ = :FAT_VLIQ,",
    "  INFADFISCO = :INFADFISCO, INFCPL = :INFCPL, ",
    "  LEI_TRANSP_FISCAL = :LEI_TRANSP_FISCAL,",
    "  DATA_ALTERACAO = :DATA_ALTERACAO, HORA_ALTERACAO = :HORA_ALTERACAO",
    " WHERE ID = :ID AND SITUACAO IN (0, 3)",
    "   AND NOT EXISTS (SELECT 1 FROM NF_ENVIOS E WHERE E.ID_NF = NF.ID AND E.RESULTADO IN (0, 4))",
    "RETURNING ID",
};

// Takes the array by reference, so its length comes from the type and the list needs no end
// marker.
template <size_t N>
void PoeSQL(TQuorQuery& q, const char* const (&linhas)[N])
{
    q.ClearSQL();
    for (const char* l : linhas) q.AddSQL(QString::fromUtf8(l));
}

// The header's data model. DefinirAcao and DefinirNF only store what salvar reads later; the
// methods that take an ID do not depend on them. Insere and Altera use FNF without testing it:
// salvar checks it first, and whoever calls InsereSemConfirmar must have called DefinirNF before.
class TNFModel final : public INFModel {
public:
    TNFModel() = default;
    // Um teste passa o seu falso de cada papel; o que vier vazio é o Config global.
    TNFModel(std::shared_ptr<IConfigSessao> sessao, std::shared_ptr<IConfigEmpresa> empresa,
             std::shared_ptr<IConfigFiscal> fiscal, std::shared_ptr<IConfigNumeracao> numeracao)
        : Config(std::move(sessao), std::move(empresa), std::move(fiscal), std::move(numeracao))
    {
    }

    int quantidade(int modelo) override;
    int pendentes(int modelo) override;
    void get(QStandardItemModel& dados, int modelo, int idCliente, const QDate& dataInicial,
             const QDate& dataFinal) override;
    void getTransportadoras(QStandardItemModel& dados, const QString& busca, int limite) override;
    INFModel& DefinirAcao(int acao) override
    {
        FAcao = acao;
        return *this;
    }
    // Keeps a shared pointer to the caller's object, not a copy: after an insertion salvar writes
    // the reserved number into that same object.
    INFModel& DefinirNF(std::shared_ptr<INF> nf) override
    {
        FNF = std::move(nf);
        return *this;
    }
    bool salvar(int& id) override;
    bool salvar() override
    {
        int id = 0;
        return salvar(id);
    }
    void find(int id, std::shared_ptr<INF>& nf) override;
    bool marcaTransmitindo(int id, const QDateTime& emissao, const QDateTime& saida) override;
    bool gravaRetorno(int id, const TRetornoNF& retorno) override;
    bool gravaDestinatario(int id, const QString& documento, const QString& nome) override;
    bool gravaConsulta(int id, const TRetornoNF& retorno) override;
    bool desvinculaVenda(int id) override;
    bool marcaInutilizada(int id, int cStat, const QString& protocolo, const QString& motivo) override;
    int anoNumeracao(int id) override;
    bool exclui(int id) override;
    bool vincula(int id, int idVenda) override;
    bool vendaVinculada(int idVenda, int& idNF, int& modelo, int& numero, QDate& data) override;
    bool statusFiscalVenda(int idVenda, int& numero, int& cStat, QString& xMotivo) override;
    QDate dataListagem(int id) override;
    int idPorChave(const QString& chave) override;
    void novaNF(int modelo, std::shared_ptr<INF>& nf) override;
    void preencheDestinatario(const std::shared_ptr<INF>& nf, const std::shared_ptr<ICliente>& cliente) override;
    bool importa(const std::shared_ptr<INF>& nf, int& id) override { return Importa(nf, id, 0); }
    // Succeeds only when the authorised content came back under the ID it replaced, so whatever
    // points at that ID still finds the note.
    bool substituiOutroConteudo(const std::shared_ptr<INF>& nf, int id) override
    {
        int novo = 0;
        return Importa(nf, novo, id) && novo == id;
    }
    bool clona(int idAntigo, int& idNovo) override;

    // Cabeçalho novo na transação do chamador, sem confirmar.
    int InsereSemConfirmar(TQuorDB& db, int& numero, int idVenda) { return Insere(db, numero, false, idVenda); }

private:
    // substituida: a nota com outro conteúdo que o cabeçalho substitui (0: nova).
    bool Importa(const std::shared_ptr<INF>& nf, int& id, int substituida);
    // Partes da gravação (dentro da transação do db; lançam no erro do banco).
    // confirma: false deixa a transação aberta (a nota segue sendo gravada).
    // idVenda: a venda que a nota nova já leva (0: nenhuma).
    int Insere(TQuorDB& db, int& numero, bool confirma = true, int idVenda = 0);
    // false quando a nota não estava mais editável (já avisado).
    bool Altera(TQuorDB& db, int& numeroEfetivo, int& numeroGravado, QString& serie, int& serieConfig,
                int& contadorConfig);
    // The SQL given here must name its count T and take :MODELO as a parameter, since both names
    // are fixed in the body.
    int ContaComModelo(const QString& sql, int modelo);

    // 1 inserts a new note; salvar takes the other branch, the edit of the ID held by FNF, for a
    // different value.
    int FAcao = 0;
    // Empty until DefinirNF is called; salvar refuses to go on while it is.
    std::shared_ptr<INF> FNF;
    // Configurações que a classe lê (usuário e terminal, dados da empresa,
    // emissão e numeração fiscal); encobre o Config global.
    TConfigPapeis<IConfigSessao, IConfigEmpresa, IConfigFiscal, IConfigNumeracao> Config;
};

// ---------------------------------------------------------------------------
// Contagens e lista

int TNFModel::ContaComModelo(const QString& sql, int modelo)
{
    // No catch here, unlike in the lists: a database error reaches the caller as it was thrown.
    TQuorDB db;
    db.Query.SetSQL(sql);
    db.Query.ParamByName(QStringLiteral("MODELO")).SetInteger(modelo);
    db.Query.Open();
    return db.Query.FieldByName(QStringLiteral("T")).AsInteger();
}

int TNFModel::quantidade(int modelo)
{
    return ContaComModelo(QStringLiteral("SELECT COUNT(ID) T FROM NF WHERE MODELO = :MODELO"), modelo);
}

int TNFModel::pendentes(int modelo)
{
    // Counts drafts (0), notes being transmitted (1) and rejected ones (3), the situations that
    // still wait for someone to act or for an answer.
    return ContaComModelo(QStringLiteral("SELECT COUNT(ID) T FROM NF WHERE MODELO = :MODELO AND SITUACAO IN (0, 1, 3)"),
                          modelo);
}

// Lists the notes of a model in a period, one row per note, with the client, the amount paid and a
// status text worked out in the SQL. The result is copied into dados while the connection is open,
// so the screen does not depend on the query afterwards.
void TNFModel::get(QStandardItemModel& dados, int modelo, int idCliente, const QDate& dataInicial,
                   const QDate& dataFinal)
{
    TQuorDB db(SoLeitura);
    try {
        TQuorQuery& q = db.Query;
        q.ClearSQL();
        q.AddSQL(QStringLiteral("SELECT N.ID, N.ID_VENDA, N.ID_CLIENTE, N.SERIE, N.NNF, N.CHAVE, N.NPROT,"));
        // The date shown is the first one filled among emission, change and registration. The
        // period filter and the ordering receive the same three columns in the same order, and
        // dataListagem repeats it: change them together, or a note would be listed under one date
        // and searched under another.
        q.AddSQL(QStringLiteral("       COALESCE(N.DATA_EMISSAO, N.DATA_ALTERACAO, N.DATA_CADASTRO) AS DATA,"));
        q.AddSQL(QStringLiteral("       N.SITUACAO, N.CSTAT, N.XMOTIVO, N.TPNF, N.FINNFE,"));
        q.AddSQL(QStringLiteral("       COALESCE(N.VNF, 0) AS VNF,"));
        q.AddSQL(QStringLiteral("       COALESCE(P.VPAGO, 0) AS VPAGO,"));
        // The name typed in the note wins over the client's record. PoeParametros stores a blank
        // recipient as it is, so TRIM and NULLIF turn it into NULL, and only then does COALESCE
        // move on to the registered name.
        q.AddSQL(QStringLiteral("       COALESCE(NULLIF(TRIM(N.DEST_XNOME), ''), C.RAZAO) AS CLIENTE,"));
        q.AddSQL(QStringLiteral("       COALESCE(NULLIF(TRIM(N.DEST_CNPJCPF), ''), C.CNPJ, C.CPF) AS DOC,"));
        // Enviada e sem desfecho fora da transmissão (a SEFAZ pode tê-la:
        // nunca "Rejeitada"): "Aguardando confirmação da SEFAZ", com a coluna
        // AGUARDANDO para a tela; assinada em contingência e à espera da
        // transmissão: "Contingência". A situação gravada fica como está.
        const QString aguardando =
            QStringLiteral("N.SITUACAO <> 1 AND EXISTS (SELECT 1 FROM NF_ENVIOS E WHERE E.ID_NF = N.ID AND E.RESULTADO = 0)");
        // The column and the status text below use the same condition, so the screen cannot mark a
        // note as waiting while its text says something else.
        q.AddSQL(QStringLiteral("       CASE WHEN ") + aguardando + QStringLiteral(" THEN 1 ELSE 0 END AS AGUARDANDO,"));
        // The names follow the SITUACAO codes, from 0 (Rascunho) to 7. The CASE passed along ends
        // in an open ELSE and is tested first: an open sending wins, then contingency, then a
        // rejected note whose newest version never left the machine, and only after them the
        // stored situation.
        for (const QString& l : DocumentoComum::ColunaStatus(
                 QStringLiteral("N"),
                 {QStringLiteral("Rascunho"), QStringLiteral("Transmitindo"), QStringLiteral("Autorizada"),
                  QStringLiteral("Rejeitada"), QStringLiteral("Cancelada"), QStringLiteral("Denegada"),
                  QStringLiteral("Inutilizada"), QStringLiteral("Autorizada na SEFAZ com outro conteúdo")},
                 QStringLiteral("CASE WHEN ") + aguardando +
                     QStringLiteral(" THEN 'Aguardando confirmação da SEFAZ' WHEN EXISTS (SELECT 1 FROM NF_ENVIOS E "
                                    "WHERE E.ID_NF = N.ID AND E.RESULTADO = 4) THEN 'Contingência' "
                                    // A versão mais nova não saiu da máquina: a SEFAZ não a recusou.
                                    "WHEN N.SITUACAO = 3 AND EXISTS (SELECT 1 FROM NF_ENVIOS E WHERE E.ID_NF = N.ID "
                                    "AND E.RESULTADO = 1 AND E.ID = (SELECT MAX(E2.ID) FROM NF_ENVIOS E2 WHERE "
                                    "E2.ID_NF = N.ID)) THEN 'Não enviada' ELSE "),
                 QStringLiteral("2, 4")))
            q.AddSQL(l);
        q.AddSQL(QStringLiteral("FROM NF N"));
        q.AddSQL(QStringLiteral("LEFT JOIN CLIENTES C ON C.ID = N.ID_CLIENTE"));
        // The payments are summed per note before the join. Two payments of 30 and 20 give one row
        // with 50; joining NF_PAG directly would repeat the note once for each payment.
        q.AddSQL(QStringLiteral("LEFT JOIN (SELECT ID_NF, SUM(VPAG) AS VPAGO"));
        q.AddSQL(QStringLiteral("           FROM NF_PAG GROUP BY ID_NF) P ON P.ID_NF = N.ID"));
        q.AddSQL(QStringLiteral("WHERE N.MODELO = :MODELO"));
        const QStringList datas = {QStringLiteral("DATA_EMISSAO"), QStringLiteral("DATA_ALTERACAO"),
                                   QStringLiteral("DATA_CADASTRO")};
        // This text brings the :DTINI and :DTFIM parameters that are set further down.
        q.AddSQL(DocumentoComum::CondicaoPeriodo(QStringLiteral("N"), datas));
        // The filter and its parameter depend on the same test, because the parameter exists only
        // when this line is in the SQL. A client of 0 or less lists everyone.
        if (idCliente > 0) q.AddSQL(QStringLiteral("  AND N.ID_CLIENTE = :IDCLIENTE"));
        q.AddSQL(DocumentoComum::OrdemPeriodo(QStringLiteral("N"), datas));
        q.ParamByName(QStringLiteral("MODELO")).SetInteger(modelo);
        q.ParamByName(QStringLiteral("DTINI")).SetDate(dataInicial);
        q.ParamByName(QStringLiteral("DTFIM")).SetDate(dataFinal);
        if (idCliente > 0) q.ParamByName(QStringLiteral("IDCLIENTE")).SetInteger(idCliente);
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
    } catch (const std::exception& e) {
        Falha(db, ClasseNFModel, QStringLiteral("get"), __LINE__, QStringLiteral("Erro ao listar as NFs!"), e);
    }
}

// Suggests carriers from the notes already saved, one row for each name and document, with the
// data of the latest note that used them.
void TNFModel::getTransportadoras(QStandardItemModel& dados, const QString& busca, int limite)
{
    TQuorDB db;
    try {
        const QString texto = Tools->LimpaTexto(busca, true, 30);
        const QString doc = Tools->SoNumeros(texto, true);
        // A search made only of letters has no digits, and an empty :DOC would match every filled
        // document, so the second test is added only when there is something to look for. More
        // than 14 digits cannot be part of a CNPJ. Searching "SUL 123" looks for that text in the
        // name or "123" in the document.
        const bool usaDoc = !doc.isEmpty() && doc.size() <= 14;
        TQuorQuery& q = db.Query;
        q.ClearSQL();
        q.AddSQL(QStringLiteral("SELECT FIRST :LIMITE"));
        q.AddSQL(QStringLiteral("       N.TRANSP_CNPJCPF, N.TRANSP_IE, N.TRANSP_XNOME, N.TRANSP_XENDER, N.TRANSP_XMUN, N.TRANSP_UF"));
        q.AddSQL(QStringLiteral("FROM NF N"));
        // MAX(ID) keeps the newest note of each name and document pair, so an address corrected
        // later replaces the old one. COALESCE puts a NULL and an empty document in the same
        // group.
        q.AddSQL(QStringLiteral("JOIN (SELECT MAX(ID) AS ID FROM NF"));
        q.AddSQL(QStringLiteral("      WHERE TRIM(COALESCE(TRANSP_XNOME, '')) <> ''"));
        q.AddSQL(QStringLiteral("      GROUP BY TRANSP_XNOME, COALESCE(TRANSP_CNPJCPF, '')) U ON U.ID = N.ID"));
        q.AddSQL(QStringLiteral("WHERE (N.TRANSP_XNOME CONTAINING :BUSCA") +
                 (usaDoc ? QStringLiteral(" OR N.TRANSP_CNPJCPF CONTAINING :DOC") : QString()) + QStringLiteral(")"));
        q.AddSQL(QStringLiteral("ORDER BY N.TRANSP_XNOME"));
        q.ParamByName(QStringLiteral("LIMITE")).SetInteger(limite);
        q.ParamByName(QStringLiteral("BUSCA")).SetString(texto);
        if (usaDoc) q.ParamByName(QStringLiteral("DOC")).SetString(doc);
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
    } catch (const std::exception& e) {
        Falha(db, ClasseNFModel, QStringLiteral("getTransportadoras"), __LINE__,
              QStringLiteral("Erro ao buscar as transportadoras!"), e);
    }
}

// ---------------------------------------------------------------------------
// Gravação e numeração

int TNFModel::Insere(TQuorDB& db, int& numero, bool confirma, int idVenda)
{
    // FNF has to be set by now, since it is dereferenced without a test.
    const INF& nf = *FNF;
    const int modelo = nf.GetMODELO();
    const QString campo = Tools->LimpaTexto(CampoContador(modelo), true, 60);
    const QString serie = NormalizaSerieNF(nf.GetSERIE());

    // Outra estação está reservando agora: espera um pouco e tenta de novo.
    // Na transação própria, uma por tentativa (o conflito a desfaz antes da
    // espera). Na de quem chama, a tentativa só lê (a reserva do número roda
    // na conexão dela) até o último comando, a inclusão da nota: o comando
    // que falha o servidor desfaz sozinho, e nada desta tentativa fica na
    // transação; o que quem chama já gravou nela fica como estava, sem ponto
    // de retorno (duas idas ao servidor a menos por nota).
    const std::function<int()> tentativa = [&] {
            // With confirma false the transaction belongs to the caller, and Confirma at the end
            // leaves it open for the items and payments that follow.
            TTransacao transacao = confirma ? TTransacao(db) : TTransacao::Emprestada(db);
            // Contador sem linha (ou em branco): começa no número em memória.
            numero = ReservaNumero(db, campo, modelo, serie, true);

            TQuorQuery& q = db.Query;
            PoeSQL(q, SqlInsere);
            // Fills the fields shared with the edit and the import; the parameters set below exist
            // only when a note is created or imported.
            PoeParametros(q, nf);
            PoeAgoraNaUF(q, QStringLiteral("DATA_CADASTRO"), QStringLiteral("HORA_CADASTRO"));
            q.ParamByName(QStringLiteral("ID_USUARIO")).SetInteger(Config->GetUsuarioID());
            if (idVenda > 0)
                q.ParamByName(QStringLiteral("ID_VENDA")).SetInteger(idVenda);
            else
                q.ParamByName(QStringLiteral("ID_VENDA")).Clear();
            q.ParamByName(QStringLiteral("MODELO")).SetInteger(modelo);
            TextoOuNulo(q, QStringLiteral("SERIE"), serie);
            q.ParamByName(QStringLiteral("NNF")).SetInteger(numero);
            // The environment is stamped at creation from the settings, 1 for production and 2 for
            // tests, and an edit does not change it. The tax regime on the next line follows the
            // same rule.
            q.ParamByName(QStringLiteral("TPAMB")).SetInteger(Config->GetNFAmbienteProducao() ? 1 : 2);
            q.ParamByName(QStringLiteral("CRT")).SetInteger(Config->GetRegime());
            // A nota é desta estação do começo ao desfecho.
            q.ParamByName(QStringLiteral("ESTACAO")).SetString(IdDaEstacao());
            q.Open();
            const int id = q.Fields(0).AsInteger();
            q.Close();
            transacao.Confirma();
            return id;
        };
    // The attempt is repeated as a whole, number included. Since numero is captured by reference,
    // the caller gets the number of the attempt that succeeded and not that of one undone by a
    // conflict.
    return DocumentoComum::RepeteNoConflito(tentativa);
}

// Edits the header in one transaction: reads the stored number and series, looks for a clash,
// reads the counter settings and runs the conditional UPDATE. The output parameters let salvar
// decide afterwards whether the counter has to move.
bool TNFModel::Altera(TQuorDB& db, int& numeroEfetivo, int& numeroGravado, QString& serie, int& serieConfig,
                      int& contadorConfig)
{
    const INF& nf = *FNF;
    const int modelo = nf.GetMODELO();
    TQuorQuery& q = db.Query;
    // Os avisos saem depois de desfazer: a estação não segura a nota com o
    // diálogo aberto.
    TTransacao transacao(db);

    q.SetSQL(QStringLiteral("SELECT NNF, COALESCE(SERIE, '') AS SERIE, SITUACAO FROM NF WHERE ID = :ID"));
    q.ParamByName(QStringLiteral("ID")).SetInteger(nf.GetID());
    q.Open();
    const bool existe = !q.Eof();
    // A note that no longer exists gives 0 and goes on: the UPDATE below will not find it, and the
    // refusal is explained there.
    numeroGravado = existe ? q.FieldByName(QStringLiteral("NNF")).AsInteger() : 0;
    const QString serieGravada = existe ? q.FieldByName(QStringLiteral("SERIE")).AsString().trimmed() : QString();
    q.Close();

    serie = NormalizaSerieNF(nf.GetSERIE());
    // An object without a number keeps the stored one: with 0 in the object and 57 in the
    // database, the note stays 57.
    numeroEfetivo = nf.GetNNF() > 0 ? nf.GetNNF() : numeroGravado;

    // The clash is looked for only when the series or the number changed. A stored "001" against
    // the normalised "1" counts as a change, which costs one more query but refuses nothing,
    // because the note's own ID is left out. Notes without series skip the check.
    if (!serie.isEmpty() && (serie != serieGravada || numeroEfetivo != numeroGravado) &&
        ExisteNumero(db, modelo, serie, numeroEfetivo, nf.GetID())) {
        transacao.Desfaz();
        Aviso(QStringLiteral("salvar"), __LINE__,
              QStringLiteral("Já existe NF modelo %1, série %2, número %3 — escolha outra série ou outro número.")
                  .arg(modelo)
                  .arg(serie)
                  .arg(numeroEfetivo));
        return false;
    }

    QString v;
    // Series and counter are read in this same transaction so that salvar can tell whether the new
    // number reaches the counter; SoNumerosInt turns the stored text into an integer.
    db.getConfig(modelo == 55 ? QStringLiteral("NF_SERIE_55") : QStringLiteral("NF_SERIE_65"), v);
    serieConfig = Tools->SoNumerosInt(v);
    db.getConfig(modelo == 55 ? QStringLiteral("NF_NUMERO_55") : QStringLiteral("NF_NUMERO_65"), v);
    contadorConfig = Tools->SoNumerosInt(v);

    PoeSQL(q, SqlAltera);
    PoeParametros(q, nf);
    PoeAgoraNaUF(q, QStringLiteral("DATA_ALTERACAO"), QStringLiteral("HORA_ALTERACAO"));
    TextoOuNulo(q, QStringLiteral("SERIE"), serie);
    q.ParamByName(QStringLiteral("NNF")).SetInteger(numeroEfetivo);
    q.ParamByName(QStringLiteral("ID")).SetInteger(nf.GetID());
    q.Open();
    // Both an empty result and a row of NULLs mean that the WHERE matched nothing, so the two are
    // tested.
    const bool gravou = !q.Eof() && !q.Fields(0).IsNull();
    q.Close();
    if (!gravou) {
        // A nota saiu do rascunho (ou sumiu): nada foi gravado.
        const int situacao = DocumentoComum::SituacaoNaConsulta(q, QStringLiteral("NF"), nf.GetID());
        transacao.Desfaz();
        // There are three refusals and each gives one message: the note is gone, its situation
        // forbids the edit (LiberaEdicaoNF itself warns and returns false), or the situation
        // allows it and an open sending is what stopped the UPDATE.
        if (situacao < 0)
            Aviso(QStringLiteral("salvar"), __LINE__, QStringLiteral("A NF deste registro não existe mais!"));
        else if (LiberaEdicaoNF(situacao))
            Aviso(QStringLiteral("salvar"), __LINE__, TextoEnvioPendente);
        return false;
    }
    transacao.Confirma();
    return true;
}

// Saves FNF according to FAcao. It first refuses what can be seen without the database, then
// inserts or edits, and only after the commit deals with the counter in memory. A false return
// means that a warning was already shown.
bool TNFModel::salvar(int& id)
{
    id = 0;
    if (!FNF) {
        Aviso(QStringLiteral("salvar"), __LINE__, QStringLiteral("A NF não foi informada para salvar!"));
        return false;
    }
    const int modelo = FNF->GetMODELO();
    if (!ModeloValidoParaSalvar(modelo)) return false;
    if (!DocumentoComum::ConfereGravacao(ClasseNFModel, {QStringLiteral("NF"), QStringLiteral("a")}, FAcao,
                                         FNF->GetID(), SerieValida(*FNF), FNF->GetNNF()))
        return false;

    TQuorDB db;
    int novoID = 0;
    int numero = 0;
    int numeroGravado = 0;
    int serieConfig = 0;
    int contadorConfig = 0;
    QString serie;
    try {
        if (FAcao == 1) {
            novoID = Insere(db, numero);
        } else {
            // Altera has already warned and undone its transaction, so nothing more is said here.
            if (!Altera(db, numero, numeroGravado, serie, serieConfig, contadorConfig)) return false;
            novoID = FNF->GetID();
        }
    } catch (const std::exception& e) {
        // Falha leaves by exception, so the code below runs only for a note that was written.
        Falha(db, ClasseNFModel, QStringLiteral("salvar"), __LINE__, QStringLiteral("Erro ao salvar a NF!"), e);
    }

    // A nota já está gravada: daqui em diante uma falha só vai para o log.
    try {
        if (FAcao == 1) {
            // A reserva já avançou o contador do banco na transação da nota.
            FNF->SetNNF(numero);
            // Here only the copy in memory is brought up to date: after note 120, the next number
            // is 121.
            LembraContadorNF(modelo, numero + 1);
        } else if (numero != numeroGravado && numero >= contadorConfig && !serie.isEmpty() &&
                   serie.toInt() == serieConfig) {
            // An edit moves the counter only when the number was changed, reaches the counter and
            // belongs to the series in use. With the counter at 100, renumbering a note to 150
            // makes the next one 151, while renumbering it to 95 leaves the counter at 100.
            AtualizaContadorNF(modelo, numero + 1);
        }
    } catch (...) {
        db.GravaLog(ClasseNFModel + QStringLiteral(".salvar"), TextoDaExcecao(std::current_exception()));
    }
    // Filled only now, so a refusal leaves the caller with the 0 set at the start.
    id = novoID;
    return true;
}

// ---------------------------------------------------------------------------
// Carga e preparo

void LeNFDaConsulta(TQuorQuery& q, INF& n);

// nf is replaced before the ID is tested, so the caller does not keep the previous note by
// mistake: with an invalid or missing ID it receives the object just as NovoNF creates it.
void TNFModel::find(int id, std::shared_ptr<INF>& nf)
{
    nf = NovoNF();
    if (id <= 0) return;
    TQuorDB db(SoLeitura);
    TQuorQuery& q = db.Query;
    q.SetSQL(QStringLiteral("SELECT * FROM NF WHERE ID = :ID"));
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
    q.Open();
    if (q.Eof()) return;
    LeNFDaConsulta(q, *nf);
}

// Copies the current row of an open query into n, for both find and CarregaNFComVersao. The query
// must bring every NF column read here, hence their SELECT of all columns. Besides the fields
// PoeParametros writes, it reads those filled by transmission and import: totals, key, protocol,
// dates and XML. The linked sale is not loaded.
void LeNFDaConsulta(TQuorQuery& q, INF& n)
{
    auto i = [&q](const char* c) { return q.FieldByName(QString::fromLatin1(c)).AsInteger(); };
    // Narrows to int16_t for the setters of the short code fields; IDs, numbers, municipality
    // codes and CEPs go through i, which keeps the full integer.
    auto s = [&q](const char* c) { return int16_t(q.FieldByName(QString::fromLatin1(c)).AsInteger()); };
    auto t = [&q](const char* c) { return q.FieldByName(QString::fromLatin1(c)).AsString(); };
    auto m = [&q](const char* c) { return q.FieldByName(QString::fromLatin1(c)).AsCurrency(); };
    auto d = [&q](const char* c) { return q.FieldByName(QString::fromLatin1(c)).AsDate(); };
    auto h = [&q](const char* c) { return q.FieldByName(QString::fromLatin1(c)).AsTime(); };
    n.SetID(i("ID"));
    n.SetID_CLIENTE(i("ID_CLIENTE"));
    n.SetMODELO(s("MODELO"));
    n.SetSERIE(t("SERIE"));
    n.SetNNF(i("NNF"));
    n.SetNATOP(t("NATOP"));
    n.SetTPNF(s("TPNF"));
    n.SetIDDEST(s("IDDEST"));
    n.SetFINNFE(s("FINNFE"));
    n.SetINDFINAL(s("INDFINAL"));
    n.SetINDPRES(s("INDPRES"));
    n.SetTPEMIS(s("TPEMIS"));
    n.SetDATA_SAI_ENT(d("DATA_SAI_ENT"));
    n.SetHORA_SAI_ENT(h("HORA_SAI_ENT"));
    n.SetDEST_CNPJCPF(t("DEST_CNPJCPF"));
    n.SetDEST_IE(t("DEST_IE"));
    n.SetDEST_INDIEDEST(s("DEST_INDIEDEST"));
    n.SetDEST_XNOME(t("DEST_XNOME"));
    n.SetDEST_XLGR(t("DEST_XLGR"));
    n.SetDEST_NRO(t("DEST_NRO"));
    n.SetDEST_XCPL(t("DEST_XCPL"));
    n.SetDEST_XBAIRRO(t("DEST_XBAIRRO"));
    n.SetDEST_CMUN(i("DEST_CMUN"));
    n.SetDEST_XMUN(t("DEST_XMUN"));
    n.SetDEST_UF(t("DEST_UF"));
    n.SetDEST_CEP(i("DEST_CEP"));
    n.SetDEST_FONE(t("DEST_FONE"));
    n.SetDEST_EMAIL(t("DEST_EMAIL"));
    n.SetENTREGA_CNPJCPF(t("ENTREGA_CNPJCPF"));
    n.SetENTREGA_XNOME(t("ENTREGA_XNOME"));
    n.SetENTREGA_XLGR(t("ENTREGA_XLGR"));
    n.SetENTREGA_NRO(t("ENTREGA_NRO"));
    n.SetENTREGA_XCPL(t("ENTREGA_XCPL"));
    n.SetENTREGA_XBAIRRO(t("ENTREGA_XBAIRRO"));
    n.SetENTREGA_CMUN(i("ENTREGA_CMUN"));
    n.SetENTREGA_XMUN(t("ENTREGA_XMUN"));
    n.SetENTREGA_UF(t("ENTREGA_UF"));
    n.SetENTREGA_CEP(i("ENTREGA_CEP"));
    n.SetENTREGA_FONE(t("ENTREGA_FONE"));
    n.SetENTREGA_EMAIL(t("ENTREGA_EMAIL"));
    n.SetENTREGA_IE(t("ENTREGA_IE"));
    n.SetRETIRADA_CNPJCPF(t("RETIRADA_CNPJCPF"));
    n.SetRETIRADA_XNOME(t("RETIRADA_XNOME"));
    n.SetRETIRADA_XLGR(t("RETIRADA_XLGR"));
    n.SetRETIRADA_NRO(t("RETIRADA_NRO"));
    n.SetRETIRADA_XCPL(t("RETIRADA_XCPL"));
    n.SetRETIRADA_XBAIRRO(t("RETIRADA_XBAIRRO"));
    n.SetRETIRADA_CMUN(i("RETIRADA_CMUN"));
    n.SetRETIRADA_XMUN(t("RETIRADA_XMUN"));
    n.SetRETIRADA_UF(t("RETIRADA_UF"));
    n.SetRETIRADA_CEP(i("RETIRADA_CEP"));
    n.SetRETIRADA_FONE(t("RETIRADA_FONE"));
    n.SetRETIRADA_EMAIL(t("RETIRADA_EMAIL"));
    n.SetRETIRADA_IE(t("RETIRADA_IE"));
    n.SetMODFRETE(s("MODFRETE"));
    n.SetTRANSP_CNPJCPF(t("TRANSP_CNPJCPF"));
    n.SetTRANSP_IE(t("TRANSP_IE"));
    n.SetTRANSP_XNOME(t("TRANSP_XNOME"));
    n.SetTRANSP_XENDER(t("TRANSP_XENDER"));
    n.SetTRANSP_XMUN(t("TRANSP_XMUN"));
    n.SetTRANSP_UF(t("TRANSP_UF"));
    n.SetVEIC_PLACA(t("VEIC_PLACA"));
    n.SetVEIC_UF(t("VEIC_UF"));
    n.SetVEIC_RNTC(t("VEIC_RNTC"));
    n.SetFAT_NFAT(t("FAT_NFAT"));
    n.SetFAT_VORIG(m("FAT_VORIG"));
    n.SetFAT_VDESC(m("FAT_VDESC"));
    n.SetFAT_VLIQ(m("FAT_VLIQ"));
    n.SetINFADFISCO(t("INFADFISCO"));
    n.SetINFCPL(t("INFCPL"));
    const TCampo lei = q.FieldByName(QStringLiteral("LEI_TRANSP_FISCAL"));
    // A row without this flag counts as true, so a note saved with NULL in the column behaves as
    // if the text were wanted.
    n.SetLEI_TRANSP_FISCAL(lei.IsNull() ? true : lei.AsBoolean());
    n.SetVPROD(m("VPROD"));
    n.SetVDESC(m("VDESC"));
    n.SetVFRETE(m("VFRETE"));
    n.SetVSEG(m("VSEG"));
    n.SetVOUTRO(m("VOUTRO"));
    n.SetVIPI(m("VIPI"));
    n.SetVNF(m("VNF"));
    n.SetSITUACAO(s("SITUACAO"));
    n.SetTPAMB(s("TPAMB"));
    n.SetCRT(s("CRT"));
    n.SetCHAVE(t("CHAVE"));
    n.SetCSTAT(i("CSTAT"));
    n.SetXMOTIVO(t("XMOTIVO"));
    n.SetNPROT(t("NPROT"));
    n.SetDATA_EMISSAO(d("DATA_EMISSAO"));
    n.SetHORA_EMISSAO(h("HORA_EMISSAO"));
    n.SetDATA_AUTORIZACAO(q.FieldByName(QStringLiteral("DATA_AUTORIZACAO")).AsDateTime());
    n.SetXML(t("XML"));
    n.SetXML_CANCELADO(t("XML_CANCELADO"));
}

// Prepares a note for the screen without writing anything. The series and number come from the
// settings in memory and are only a proposal: Insere reserves the real number on saving, and it
// can be higher when another station saved first.
void TNFModel::novaNF(int modelo, std::shared_ptr<INF>& nf)
{
    nf = NovoNF();
    // Any model other than 55 becomes 65, so the object never leaves here with a model that salvar
    // refuses.
    const int16_t m = modelo == 55 ? 55 : 65;
    nf->SetMODELO(m);
    nf->SetNATOP(QStringLiteral("VENDA"));
    nf->SetTPNF(1);
    nf->SetIDDEST(1);
    nf->SetFINNFE(1);
    nf->SetINDFINAL(1);
    nf->SetINDPRES(1);
    nf->SetTPEMIS(1);
    // Uses the clock of the company's state, since Brazil has more than one time zone and the date
    // can differ around midnight.
    const QDateTime agora = AgoraNaUF(Config->GetUF());
    nf->SetDATA_SAI_ENT(agora.date());
    nf->SetHORA_SAI_ENT(agora.time());
    if (m == 55) {
        nf->SetSERIE(QString::number(Config->GetNFSerie55()));
        nf->SetNNF(Config->GetNFNumero55());
    } else {
        nf->SetSERIE(QString::number(Config->GetNFSerie65()));
        nf->SetNNF(Config->GetNFNumero65());
    }
}

// Copies the client's data into the note instead of only pointing at the record, so a later change
// in the registration does not alter notes already filled. With either pointer null it does
// nothing.
void TNFModel::preencheDestinatario(const std::shared_ptr<INF>& nf, const std::shared_ptr<ICliente>& cliente)
{
    if (!nf || !cliente) return;
    nf->SetID_CLIENTE(cliente->GetID());
    nf->SetDEST_CNPJCPF(cliente->GetDOCUMENTO());
    nf->SetDEST_XNOME(cliente->GetNOME());
    nf->SetDEST_IE(cliente->GetIE());
    nf->SetDEST_INDIEDEST(cliente->GetINDIEDEST());
    nf->SetDEST_XLGR(cliente->GetLOGRADOURO());
    nf->SetDEST_NRO(cliente->GetNUMERO());
    nf->SetDEST_XCPL(cliente->GetCOMPLEMENTO());
    nf->SetDEST_XBAIRRO(cliente->GetBAIRRO());
    nf->SetDEST_CMUN(cliente->GetCOD_MUNIC());
    nf->SetDEST_XMUN(cliente->GetMUNICIPIO());
    nf->SetDEST_UF(cliente->GetUF());
    nf->SetDEST_CEP(cliente->GetCEP());
    nf->SetDEST_FONE(cliente->GetTEL1());
    nf->SetDEST_EMAIL(cliente->GetEMAIL());
}

// ---------------------------------------------------------------------------
// Mudanças de situação

// Roda o comando condicional já montado em db.Query; true quando devolveu o ID.
bool RodaCondicional(TQuorDB& db, const QString& metodo, int linha, const QString& frase)
{
    return DocumentoComum::RodaCondicional(db, ClasseNFModel, metodo, linha, frase);
}

using DocumentoComum::PoeSQL;

// Motivo em maiúsculas até `tamanho` caracteres e, no máximo, `tamanho` bytes
// em UTF-8 (a coluna conta bytes); NULL quando em branco.
void PoeMotivo(TQuorQuery& q, const QString& motivo, int tamanho)
{
    // The statement must have a parameter called XMOTIVO: the callers share this name.
    if (motivo.trimmed().isEmpty()) {
        q.ParamByName(QStringLiteral("XMOTIVO")).Clear();
        return;
    }
    QString m = Tools->LimpaTexto(motivo, true, tamanho);
    // LimpaTexto counts characters and the column counts bytes. A letter such as 'Ç' takes two
    // bytes in UTF-8, so 255 characters with ten of them need 265 bytes, and the text loses
    // characters from the end until it fits.
    while (m.toUtf8().size() > tamanho) {
        m.chop(1);
        // A character outside the basic plane takes two QChars. When the cut removes the second
        // half, the first half alone is not valid text, so it goes too.
        if (!m.isEmpty() && m.back().isHighSurrogate()) m.chop(1);
        m = m.trimmed();
    }
    q.ParamByName(QStringLiteral("XMOTIVO")).SetString(m);
}

using DocumentoComum::PoeProtocolo;

// Moves the note to transmitting before it is sent. SemEnvioPendente goes into the same statement,
// so a note with an earlier version still without outcome is not marked again.
bool TNFModel::marcaTransmitindo(int id, const QDateTime& emissao, const QDateTime& saida)
{
    if (id <= 0) {
        Aviso(QStringLiteral("marcaTransmitindo"), __LINE__, QStringLiteral("NF sem ID para transmitir!"));
        return false;
    }
    TQuorDB db;
    TQuorQuery& q = db.Query;
    const bool comSaida = saida.isValid();
    // The exit date and time enter the SET only when a valid one was given; otherwise the note
    // keeps the values it has. The parameters below depend on the same flag.
    DocumentoComum::MontaMarca(q, QStringLiteral("NF"), id, emissao,
                               comSaida ? QStringLiteral(", DATA_SAI_ENT = :DATA_SAI_ENT, HORA_SAI_ENT = :HORA_SAI_ENT")
                                        : QString(),
                               SemEnvioPendente);
    if (comSaida) {
        q.ParamByName(QStringLiteral("DATA_SAI_ENT")).SetDate(saida.date());
        q.ParamByName(QStringLiteral("HORA_SAI_ENT")).SetTime(saida.time());
    }
    return DocumentoComum::RodaMarca(db, ClasseNFModel, QStringLiteral("Erro ao marcar a NF como transmitindo!"));
}

// O UPDATE de um veredito da SEFAZ na NF, pronto para rodar em q: a resposta
// da transmissão (só de transmitindo, rascunho ou rejeitada) ou a de uma
// consulta. Todo veredito passa por aqui, dentro da posse (DentroDaPosseNF).
void PoeVeredito(TQuorQuery& q, int id, const TRetornoNF& retorno, bool consulta)
{
    // Denegada: a venda fica livre para outra nota.
    if (consulta) {
        // Rejeitada só vale para quem ainda não tem resposta definitiva: uma
        // nota autorizada, cancelada ou denegada nunca volta a ser editável.
        DocumentoComum::MontaConsulta(
            q, QStringLiteral("NF"), id, DocumentoComum::RespostaDe(retorno), QStringLiteral("(1, 2, 3, 4, 5, 7)"),
            retorno.Situacao == snDenegada ? QStringList{QStringLiteral(", ID_VENDA = NULL")} : QStringList(),
            DentroDaPosseNF());
        // A consultation keeps at most 255 bytes of the reason, against 1020 for the answer to a
        // transmission.
        PoeMotivo(q, retorno.xMotivo, 255);
    } else {
        DocumentoComum::MontaRetorno(q, QStringLiteral("NF"), id, DocumentoComum::RespostaDe(retorno),
                                     retorno.Situacao == snDenegada ? QStringList{QStringLiteral("  , ID_VENDA = NULL")}
                                                                    : QStringList(),
                                     DentroDaPosseNF());
        // O motivo da NF vai até 1020 (a coluna é mais larga).
        PoeMotivo(q, retorno.xMotivo, 1020);
    }
    // Both branches add the DentroDaPosseNF condition, which brings :POSSE, so it is set once for
    // the two. A note held by another process is then not touched.
    q.ParamByName(QStringLiteral("POSSE")).SetString(PosseDestaEstacao());
}

// Stores the answer to a transmission in a connection of its own. GravaRetornoNFNaTransacao does
// the same inside a caller's transaction, and both build the statement with PoeVeredito.
bool TNFModel::gravaRetorno(int id, const TRetornoNF& retorno)
{
    if (id <= 0) {
        Aviso(QStringLiteral("gravaRetorno"), __LINE__, QStringLiteral("NF sem ID para gravar o retorno!"));
        return false;
    }
    const int situacao = retorno.Situacao;
    // A transmission ends authorised (2), rejected (3) or denied (5). Cancelled and authorised
    // with other content are accepted only by gravaConsulta.
    if (situacao != snAutorizada && situacao != snRejeitada && situacao != snDenegada) {
        Aviso(QStringLiteral("gravaRetorno"), __LINE__,
              QStringLiteral("Situação inválida no retorno da SEFAZ (esperado 2, 3 ou 5)!"));
        return false;
    }
    TQuorDB db;
    PoeVeredito(db.Query, id, retorno, false);
    return RodaCondicional(db, QStringLiteral("gravaRetorno"), __LINE__,
                           QStringLiteral("Erro ao gravar o retorno da SEFAZ na NF!"));
}

// Changes only the recipient's document and name, leaving address and tax fields alone, and only
// while the note is a draft or rejected and has no sending open.
bool TNFModel::gravaDestinatario(int id, const QString& documento, const QString& nome)
{
    if (id <= 0) {
        Aviso(QStringLiteral("gravaDestinatario"), __LINE__, QStringLiteral("NF sem ID para gravar o destinatário!"));
        return false;
    }
    TQuorDB db;
    TQuorQuery& q = db.Query;
    PoeSQL(q, {QStringLiteral("UPDATE NF SET"),
               QStringLiteral("  DEST_CNPJCPF = :DEST_CNPJCPF, DEST_XNOME = :DEST_XNOME"),
               QStringLiteral(" WHERE ID = :ID AND SITUACAO IN (0, 3)"), SemEnvioPendente, QStringLiteral("RETURNING ID")});
    // The same cleaning as NFTexto::Doc and NFTexto::Texto, cut at 14 and 60 characters.
    q.ParamByName(QStringLiteral("DEST_CNPJCPF")).SetString(Tools->LimpaDoc(documento).left(14));
    q.ParamByName(QStringLiteral("DEST_XNOME")).SetString(Tools->LimpaTexto(nome, true, 60));
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
    return RodaCondicional(db, QStringLiteral("gravaDestinatario"), __LINE__,
                           QStringLiteral("Erro ao gravar o destinatário da NF!"));
}

// Stores what a consultation to SEFAZ found about the note, through the same PoeVeredito as the
// transmission but with the consultation's own rules for which situations may change.
bool TNFModel::gravaConsulta(int id, const TRetornoNF& retorno)
{
    if (id <= 0) {
        Aviso(QStringLiteral("gravaConsulta"), __LINE__, QStringLiteral("NF sem ID para gravar a consulta!"));
        return false;
    }
    const int situacao = retorno.Situacao;
    // Accepts 2 to 5 and also 7, which lies outside the range. Draft (0), transmitting (1) and
    // voided (6) are not answers a consultation can bring, so they are refused before the database
    // is opened.
    if ((situacao < snAutorizada || situacao > snDenegada) && situacao != snOutroConteudo) {
        Aviso(QStringLiteral("gravaConsulta"), __LINE__,
              QStringLiteral("Situação inválida no retorno da consulta (esperado 2, 3, 4, 5 ou 7)!"));
        return false;
    }
    TQuorDB db;
    PoeVeredito(db.Query, id, retorno, true);
    return RodaCondicional(db, QStringLiteral("gravaConsulta"), __LINE__,
                           QStringLiteral("Erro ao gravar a consulta da NF!"));
}

// Clears only the link and leaves the note as it is. It sets no list of allowed situations, unlike
// exclui and marcaInutilizada: the possession condition is the one limit in its WHERE.
bool TNFModel::desvinculaVenda(int id)
{
    if (id <= 0) {
        Aviso(QStringLiteral("desvinculaVenda"), __LINE__, QStringLiteral("NF sem ID para desvincular a venda!"));
        return false;
    }
    TQuorDB db;
    // A nota em transmissão com a posse de outro processo segue como está.
    PoeSQL(db.Query, {QStringLiteral("UPDATE NF SET ID_VENDA = NULL WHERE ID = :ID") + DentroDaPosseNF(),
                      QStringLiteral("RETURNING ID")});
    db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
    db.Query.ParamByName(QStringLiteral("POSSE")).SetString(PosseDestaEstacao());
    return RodaCondicional(db, QStringLiteral("desvinculaVenda"), __LINE__,
                           QStringLiteral("Erro ao desvincular a venda da NF!"));
}

// Records in the note that SEFAZ voided its number. Only a draft or a rejected note without an
// open sending is accepted. The sale link is cleared in the same UPDATE, so the sale is free for
// another note, and NPROT comes to hold the protocol of the voiding.
bool TNFModel::marcaInutilizada(int id, int cStat, const QString& protocolo, const QString& motivo)
{
    if (id <= 0) {
        Aviso(QStringLiteral("marcaInutilizada"), __LINE__, QStringLiteral("NF sem ID para inutilizar!"));
        return false;
    }
    TQuorDB db;
    TQuorQuery& q = db.Query;
    PoeSQL(q, {QStringLiteral("UPDATE NF SET"),
               QStringLiteral("  SITUACAO = 6, ID_VENDA = NULL, CSTAT = :CSTAT, XMOTIVO = :XMOTIVO, NPROT = :NPROT"),
               QStringLiteral(" WHERE ID = :ID AND SITUACAO IN (0, 3)"), SemEnvioPendente, QStringLiteral("RETURNING ID")});
    q.ParamByName(QStringLiteral("CSTAT")).SetInteger(cStat);
    PoeMotivo(q, motivo, 255);
    PoeProtocolo(q, protocolo);
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
    return RodaCondicional(db, QStringLiteral("marcaInutilizada"), __LINE__,
                           QStringLiteral("Erro ao marcar a NF como inutilizada!"));
}

// The conditions are part of the DELETE, so a note that starts being transmitted between the click
// and the command stays in place. The counter is not touched: the number of the deleted note does
// not go back to it.
bool TNFModel::exclui(int id)
{
    if (id <= 0) {
        Aviso(QStringLiteral("exclui"), __LINE__, QStringLiteral("NF sem ID para excluir!"));
        return false;
    }
    TQuorDB db;
    PoeSQL(db.Query, {QStringLiteral("DELETE FROM NF WHERE ID = :ID AND SITUACAO IN (0, 3)"), SemEnvioPendente,
                      QStringLiteral("RETURNING ID")});
    db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
    return RodaCondicional(db, QStringLiteral("exclui"), __LINE__, QStringLiteral("Erro ao excluir a NF!"));
}

// Writes the sale over any link the note already had. It does not look for other notes of the same
// sale; when there are several, vendaVinculada answers with the one of highest ID.
bool TNFModel::vincula(int id, int idVenda)
{
    if (id <= 0 || idVenda <= 0) {
        Aviso(QStringLiteral("vincula"), __LINE__, QStringLiteral("NF ou venda sem ID para vincular!"));
        return false;
    }
    TQuorDB db;
    PoeSQL(db.Query, {QStringLiteral("UPDATE NF SET ID_VENDA = :IDVENDA WHERE ID = :ID") + DentroDaPosseNF(),
                      QStringLiteral("RETURNING ID")});
    db.Query.ParamByName(QStringLiteral("IDVENDA")).SetInteger(idVenda);
    db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
    db.Query.ParamByName(QStringLiteral("POSSE")).SetString(PosseDestaEstacao());
    return RodaCondicional(db, QStringLiteral("vincula"), __LINE__, QStringLiteral("Erro ao vincular a venda à NF!"));
}

// ---------------------------------------------------------------------------
// Consultas pequenas

int TNFModel::anoNumeracao(int id)
{
    // 0 stands for no year: an invalid ID here, or a note that does not exist below.
    if (id <= 0) return 0;
    TQuorDB db;
    try {
        TQuorQuery& q = db.Query;
        q.ClearSQL();
        // The emission date comes before the registration date: a draft saved on 31 December and
        // emitted on 1 January counts for the new year.
        q.AddSQL(QStringLiteral("SELECT EXTRACT(YEAR FROM COALESCE(DATA_EMISSAO, DATA_CADASTRO, CURRENT_DATE)) AS ANO"));
        q.AddSQL(QStringLiteral("FROM NF WHERE ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
        return q.Eof() ? 0 : q.FieldByName(QStringLiteral("ANO")).AsInteger();
    } catch (const std::exception& e) {
        Falha(db, ClasseNFModel, QStringLiteral("anoNumeracao"), __LINE__,
              QStringLiteral("Erro ao ler o ano da numeração da NF!"), e);
    }
}

bool TNFModel::vendaVinculada(int idVenda, int& idNF, int& modelo, int& numero, QDate& data)
{
    // Without a sale the call still goes through, with no connection, so that the output
    // parameters are zeroed in one place and the database is not opened for nothing.
    if (idVenda <= 0) return VendaVinculadaNoBanco(nullptr, idVenda, idNF, modelo, numero, data);
    TQuorDB db;
    return VendaVinculadaNoBanco(&db, idVenda, idNF, modelo, numero, data);
}

} // namespace

// Finds the NF of a sale on the caller's connection, inside its transaction if one is open. The
// outputs are cleared before the checks, so a false return does not leave values of an earlier
// search in them.
bool VendaVinculadaNoBanco(TQuorDB* conexao, int idVenda, int& idNF, int& modelo, int& numero, QDate& data)
{
    idNF = 0;
    modelo = 0;
    numero = 0;
    data = QDate();
    if (idVenda <= 0 || !conexao) return false;
    TQuorDB& db = *conexao;
    try {
        TQuorQuery& q = db.Query;
        q.ClearSQL();
        q.AddSQL(QStringLiteral("SELECT FIRST 1 ID, MODELO, NNF,"));
        q.AddSQL(QStringLiteral("       COALESCE(DATA_EMISSAO, DATA_CADASTRO) AS DATA"));
        q.AddSQL(QStringLiteral("FROM NF"));
        q.AddSQL(QStringLiteral("WHERE ID_VENDA = :IDVENDA"));
        // A sale can have been linked to more than one note; with IDs 10 and 14, the answer is 14,
        // the newest.
        q.AddSQL(QStringLiteral("ORDER BY ID DESC"));
        q.ParamByName(QStringLiteral("IDVENDA")).SetInteger(idVenda);
        q.Open();
        if (q.Eof()) return false;
        idNF = q.FieldByName(QStringLiteral("ID")).AsInteger();
        modelo = q.FieldByName(QStringLiteral("MODELO")).AsInteger();
        numero = q.FieldByName(QStringLiteral("NNF")).AsInteger();
        data = q.FieldByName(QStringLiteral("DATA")).AsDate();
        return true;
    } catch (const std::exception& e) {
        Falha(db, ClasseNFModel, QStringLiteral("vendaVinculada"), __LINE__, QStringLiteral("Erro ao procurar a NF da venda!"),
              e);
    }
}

namespace {

// Reads the number and the last SEFAZ answer of the sale's newest note, chosen by the same
// ordering as in VendaVinculadaNoBanco. A note that has had no answer yet returns true with cStat
// 0 and an empty reason.
bool TNFModel::statusFiscalVenda(int idVenda, int& numero, int& cStat, QString& xMotivo)
{
    numero = 0;
    cStat = 0;
    xMotivo.clear();
    if (idVenda <= 0) return false;
    TQuorDB db;
    try {
        TQuorQuery& q = db.Query;
        q.ClearSQL();
        q.AddSQL(QStringLiteral("SELECT FIRST 1 NNF, COALESCE(CSTAT, 0) AS CSTAT,"));
        q.AddSQL(QStringLiteral("       COALESCE(XMOTIVO, '') AS XMOTIVO"));
        q.AddSQL(QStringLiteral("FROM NF"));
        q.AddSQL(QStringLiteral("WHERE ID_VENDA = :IDVENDA"));
        q.AddSQL(QStringLiteral("ORDER BY ID DESC"));
        q.ParamByName(QStringLiteral("IDVENDA")).SetInteger(idVenda);
        q.Open();
        if (q.Eof()) return false;
        numero = q.FieldByName(QStringLiteral("NNF")).AsInteger();
        cStat = q.FieldByName(QStringLiteral("CSTAT")).AsInteger();
        xMotivo = q.FieldByName(QStringLiteral("XMOTIVO")).AsString();
        return true;
    } catch (const std::exception& e) {
        Falha(db, ClasseNFModel, QStringLiteral("statusFiscalVenda"), __LINE__,
              QStringLiteral("Erro ao ler o status fiscal da venda!"), e);
    }
}

// Gives the date under which get lists the note, so the screen can open a period that contains it.
// The COALESCE order has to stay equal to the one in get.
QDate TNFModel::dataListagem(int id)
{
    if (id <= 0) return {};
    TQuorDB db;
    try {
        TQuorQuery& q = db.Query;
        q.SetSQL(QStringLiteral(
            "SELECT COALESCE(DATA_EMISSAO, DATA_ALTERACAO, DATA_CADASTRO) AS DATA FROM NF WHERE ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
        return q.Eof() ? QDate() : q.FieldByName(QStringLiteral("DATA")).AsDate();
    } catch (const std::exception& e) {
        Falha(db, ClasseNFModel, QStringLiteral("dataListagem"), __LINE__, QStringLiteral("Erro ao ler a data da NF!"), e);
    }
}

int TNFModel::idPorChave(const QString& chave)
{
    return DocumentoComum::IdPorChave(QStringLiteral("NF"), chave, ClasseNFModel,
                                      QStringLiteral("Erro ao procurar a NF pela chave!"));
}

// ---------------------------------------------------------------------------
// Importação de um cabeçalho pronto

const char* const SqlImporta[] = {
    "INSERT INTO NF",
    "  (ID_CLIENTE, ID_USUARIO, MODELO, SERIE, NNF, CHAVE, CNF, NATOP,",
    "   DATA_EMISSAO, HORA_EMISSAO, DATA_SAI_ENT, HORA_SAI_ENT,",
    "   TPNF, IDDEST, FINNFE, INDFINAL, INDPRES, TPEMIS, TPAMB, CRT, MODFRETE,",
    "   DEST_CNPJCPF, DEST_IE, DEST_INDIEDEST, DEST_XNOME, DEST_XLGR, DEST_NRO, DEST_XCPL,",
    "   DEST_XBAIRRO, DEST_CMUN, DEST_XMUN, DEST_UF, DEST_CEP, DEST_FONE, DEST_EMAIL,",
    "   ENTREGA_CNPJCPF, ENTREGA_XNOME, ENTREGA_XLGR, ENTREGA_NRO, ENTREGA_XCPL,",
    "   ENTREGA_XBAIRRO, ENTREGA_CMUN, ENTREGA_XMUN, ENTREGA_UF, ENTREGA_CEP,",
    "   ENTREGA_FONE, ENTREGA_EMAIL, ENTREGA_IE,",
    "   RETIRADA_CNPJCPF, RETIRADA_XNOME, RETIRADA_XLGR, RETIRADA_NRO, RETIRADA_XCPL,",
    "   RETIRADA_XBAIRRO, RETIRADA_CMUN, RETIRADA_XMUN, RETIRADA_UF, RETIRADA_CEP,",
    "   RETIRADA_FONE, RETIRADA_EMAIL, RETIRADA_IE,",
    "   TRANSP_CNPJCPF, TRANSP_IE, TRANSP_XNOME, TRANSP_XENDER, TRANSP_XMUN, TRANSP_UF,",
    "   VEIC_PLACA, VEIC_UF, VEIC_RNTC, FAT_NFAT, FAT_VORIG, FAT_VDESC, FAT_VLIQ,",
    "   INFADFISCO, INFCPL, LEI_TRANSP_FISCAL,",
    "   VPROD, VDESC, VFRETE, VSEG, VOUTRO, VIPI, VNF,",
    "   SITUACAO, CSTAT, XMOTIVO, NPROT, DATA_AUTORIZACAO, XML, DATA_CADASTRO, HORA_CADASTRO)",
    "VALUES",
    "  (:ID_CLIENTE, :ID_USUARIO, :MODELO, :SERIE, :NNF, :CHAVE, :CNF, :NATOP,",
    "   :DATA_EMISSAO, :HORA_EMISSAO, :DATA_SAI_ENT, :HORA_SAI_ENT,",
    "   :TPNF, :IDDEST, :FINNFE, :INDFINAL, :INDPRES, :TPEMIS, :TPAMB, :CRT, :MODFRETE,",
    "   :DEST_CNPJCPF, :DEST_IE, :DEST_INDIEDEST, :DEST_XNOME, :DEST_XLGR, :DEST_NRO, :DEST_XCPL,",
    "   :DEST_XBAIRRO, :DEST_CMUN, :DEST_XMUN, :DEST_UF, :DEST_CEP, :DEST_FONE, :DEST_EMAIL,",
    "   :ENTREGA_CNPJCPF, :ENTREGA_XNOME, :ENTREGA_XLGR, :ENTREGA_NRO, :ENTREGA_XCPL,",
    "   :ENTREGA_XBAIRRO, :ENTREGA_CMUN, :ENTREGA_XMUN, :ENTREGA_UF, :ENTREGA_CEP,",
    "   :ENTREGA_FONE, :ENTREGA_EMAIL, :ENTREGA_IE,",
    "   :RETIRADA_CNPJCPF, :RETIRADA_XNOME, :RETIRADA_XLGR, :RETIRADA_NRO, :RETIRADA_XCPL,",
    "   :RETIRADA_XBAIRRO, :RETIRADA_CMUN, :RETIRADA_XMUN, :RETIRADA_UF, :RETIRADA_CEP,",
    "   :RETIRADA_FONE, :RETIRADA_EMAIL, :RETIRADA_IE,",
    "   :TRANSP_CNPJCPF, :TRANSP_IE, :TRANSP_XNOME, :TRANSP_XENDER, :TRANSP_XMUN, :TRANSP_UF,",
    "   :VEIC_PLACA, :VEIC_UF, :VEIC_RNTC, :FAT_NFAT, :FAT_VORIG, :FAT_VDESC, :FAT_VLIQ,",
    "   :INFADFISCO, :INFCPL, :LEI_TRANSP_FISCAL,",
    "   :VPROD, :VDESC, :VFRETE, :VSEG, :VOUTRO, :VIPI, :VNF,",
    "   :SITUACAO, :CSTAT, :XMOTIVO, :NPROT, :DATA_AUTORIZACAO, :XML, :DATA_CADASTRO, :HORA_CADASTRO)",
    "RETURNING(ID)",
};

// Inserts a header that already carries its number, key and SEFAZ answer, so nothing is reserved:
// the counters are only moved past it. With substituida above 0, the note of that ID is taken out
// first and the new content goes in under the same ID, in one transaction.
bool TNFModel::Importa(const std::shared_ptr<INF>& registro, int& id, int substituida)
{
    id = 0;
    // A situação vem da resposta da SEFAZ lida pela importação do XML.
    const bool veio = registro != nullptr;
    // A null registro turns into model 0 and an empty key, so the checks can run before the
    // reference below is taken.
    const int modelo = veio ? registro->GetMODELO() : 0;
    if (!DocumentoComum::ConfereImportacao(ClasseNFModel, {QStringLiteral("NF"), QStringLiteral("a")}, veio,
                                           modelo == 65 || modelo == 55, QStringLiteral("65 ou 55"),
                                           veio ? registro->GetCHAVE() : QString(), false, 0))
        return false;
    const INF& nf = *registro;
    const QString chave = Tools->LimpaDoc(nf.GetCHAVE());

    const QString serie = NormalizaSerieNF(nf.GetSERIE());
    const int s = serie.toInt();
    const QString campoSerie = modelo == 55 ? QStringLiteral("NF_SERIE_55") : QStringLiteral("NF_SERIE_65");
    const QString campoNumero = CampoContador(modelo);
    // These two live outside the lambda because the settings in memory are updated after the
    // commit; a repeated attempt writes over them.
    bool avancou = false;
    int proximo = 0;
    TQuorDB db;
    try {
        // Outra estação está com o contador preso: tenta de novo do início.
        id = DocumentoComum::RepeteNoConflito([&]() -> int {
            TTransacao transacao(db);
            TQuorQuery& q = db.Query;
            // A nota com outro conteúdo sai (com os filhos) e volta com o
            // mesmo ID, a mesma venda e o conteúdo autorizado.
            int venda = 0;
            QList<int> eventos;
            if (substituida > 0) {
                // The sale has to be read before the old row is removed, since the link goes away
                // with it. The events returned by the removal are kept for the same reason and
                // handed to the new row further down.
                q.SetSQL(QStringLiteral("SELECT COALESCE(ID_VENDA, 0) FROM NF WHERE ID = :ID"));
                q.ParamByName(QStringLiteral("ID")).SetInteger(substituida);
                q.Open();
                venda = q.Eof() ? 0 : q.Fields(0).AsInteger();
                q.Close();
                eventos = DocumentoComum::TiraOutroConteudo(q, QStringLiteral("NF"), substituida);
                // As versões enviadas daqui ainda sem desfecho não são a
                // autorizada: ficam recusadas (nenhuma sai de novo).
                q.SetSQL(QStringLiteral("UPDATE NF_ENVIOS SET RESULTADO = :RECUSADO WHERE ID_NF = :ID AND "
                                        "RESULTADO IN (:ENVIANDO, :CONTINGENCIA)"));
                q.ParamByName(QStringLiteral("RECUSADO")).SetInteger(reRecusado);
                q.ParamByName(QStringLiteral("ENVIANDO")).SetInteger(reEnviando);
                q.ParamByName(QStringLiteral("CONTINGENCIA")).SetInteger(reContingencia);
                q.ParamByName(QStringLiteral("ID")).SetInteger(substituida);
                q.ExecSQL();
            }
            PoeSQL(q, SqlImporta);
            if (substituida > 0) {
                // Adds the ID to the INSERT just loaded, so it must come after PoeSQL and before
                // the parameter is set. A new import skips it and lets the database give the ID.
                DocumentoComum::IncluiComID(q);
                q.ParamByName(QStringLiteral("ID")).SetInteger(substituida);
            }
            PoeParametros(q, nf);
            PoeAgoraNaUF(q, QStringLiteral("DATA_CADASTRO"), QStringLiteral("HORA_CADASTRO"));
            q.ParamByName(QStringLiteral("ID_USUARIO")).SetInteger(Config->GetUsuarioID());
            q.ParamByName(QStringLiteral("MODELO")).SetInteger(modelo);
            TextoOuNulo(q, QStringLiteral("SERIE"), serie);
            q.ParamByName(QStringLiteral("NNF")).SetInteger(nf.GetNNF());
            q.ParamByName(QStringLiteral("CHAVE")).SetString(chave);
            // In the 44-digit access key, the eight digits after the first 35 are the numeric code
            // cNF; the last digit of all is the check digit.
            q.ParamByName(QStringLiteral("CNF")).SetInteger(chave.mid(35, 8).toInt());
            // Replaces the value PoeParametros has just set with the text cleaned and cut at 60
            // characters, since this one comes from an XML and not from the screen.
            TextoOuNulo(q, QStringLiteral("NATOP"), Tools->LimpaTexto(nf.GetNATOP(), true, 60));
            q.ParamByName(QStringLiteral("DATA_EMISSAO")).SetDate(nf.GetDATA_EMISSAO());
            q.ParamByName(QStringLiteral("HORA_EMISSAO")).SetTime(nf.GetHORA_EMISSAO());
            q.ParamByName(QStringLiteral("TPAMB")).SetInteger(nf.GetTPAMB());
            q.ParamByName(QStringLiteral("CRT")).SetInteger(nf.GetCRT());
            q.ParamByName(QStringLiteral("VPROD")).SetCurrency(nf.GetVPROD());
            q.ParamByName(QStringLiteral("VDESC")).SetCurrency(nf.GetVDESC());
            q.ParamByName(QStringLiteral("VFRETE")).SetCurrency(nf.GetVFRETE());
            q.ParamByName(QStringLiteral("VSEG")).SetCurrency(nf.GetVSEG());
            q.ParamByName(QStringLiteral("VOUTRO")).SetCurrency(nf.GetVOUTRO());
            q.ParamByName(QStringLiteral("VIPI")).SetCurrency(nf.GetVIPI());
            q.ParamByName(QStringLiteral("VNF")).SetCurrency(nf.GetVNF());
            // Unlike the insertion of a draft, the situation comes from the record, together with
            // the status code, reason and protocol that justify it.
            q.ParamByName(QStringLiteral("SITUACAO")).SetInteger(nf.GetSITUACAO());
            q.ParamByName(QStringLiteral("CSTAT")).SetInteger(nf.GetCSTAT());
            q.ParamByName(QStringLiteral("XMOTIVO")).SetString(Tools->LimpaTexto(nf.GetXMOTIVO(), true, 255));
            TextoOuNulo(q, QStringLiteral("NPROT"), nf.GetNPROT().trimmed());
            q.ParamByName(QStringLiteral("DATA_AUTORIZACAO")).SetDateTime(nf.GetDATA_AUTORIZACAO());
            TextoOuNulo(q, QStringLiteral("XML"), nf.GetXML());
            q.Open();
            const int novo = q.Eof() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger();
            q.Close();
            // Throwing here undoes the whole transaction, so in a substitution the removed note
            // comes back with its children.
            if (novo <= 0) throw EQuor(QStringLiteral("O banco não devolveu o ID da NF importada."));
            DocumentoComum::DevolveEventos(q, QStringLiteral("NF"), novo, eventos);
            if (venda > 0) {
                // SqlImporta has no ID_VENDA column, so the link saved from the replaced note is
                // put back by a command of its own.
                q.SetSQL(QStringLiteral("UPDATE NF SET ID_VENDA = :VENDA WHERE ID = :ID"));
                q.ParamByName(QStringLiteral("VENDA")).SetInteger(venda);
                q.ParamByName(QStringLiteral("ID")).SetInteger(novo);
                q.ExecSQL();
            }

            // Contadores: só andam para a frente.
            avancou = DocumentoComum::AvancaContadores(db, campoSerie, campoNumero, s, nf.GetNNF(), proximo);
            transacao.Confirma();
            return novo;
        });
    } catch (const std::exception& e) {
        id = 0;
        Falha(db, ClasseNFModel, QStringLiteral("importa"), __LINE__, QStringLiteral("Erro ao importar o cabeçalho da NF!"), e);
    }

    // A nota está gravada: a memória do Config segue o banco (uma falha aqui
    // só vai para o log).
    if (avancou && Config) {
        try {
            if (modelo == 55) Config->SetNFSerie55(s);
            else Config->SetNFSerie65(s);
            // Series and next number change together in memory, and only when the database
            // counters moved; an old note imported behind the counter changes neither.
            Config->LembraNFNumero(modelo, proximo);
        } catch (...) {
            db.GravaLog(ClasseNFModel + QStringLiteral(".importa"), TextoDaExcecao(std::current_exception()));
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Clonagem: as colunas vêm do catálogo do banco, então uma coluna nova nas
// tabelas da nota é copiada sem mexer aqui.

// Colunas copiáveis da tabela (fora as excluídas, as calculadas e as do
// sistema), na ordem da tabela, unidas por ", ". Vazio sem a tabela.
QString ColunasCopiaveis(TQuorDB& db, const QString& tabela, const QString& excluidas)
{
    return DocumentoComum::ColunasCopiaveis(db.Query2, tabela, excluidas);
}

// Copia todas as linhas de um pai para o pai novo (na ordem dos IDs).
void CopiaFilhos(TQuorDB& db, const QString& tabela, const QString& colunas, int idAntigo, int idNovo,
                 const QString& colunaPai)
{
    // The shared function takes the new parent before the old one, the reverse of this wrapper's
    // order: swapped, the two integers would still compile.
    DocumentoComum::CopiaFilhos(db, tabela, colunas, colunaPai, idNovo, idAntigo);
}

// Copia uma linha para o pai novo; o ID da linha nova (0 quando nenhuma).
int CopiaLinha(TQuorDB& db, const QString& tabela, const QString& colunas, int idLinha, int idNovo,
               const QString& colunaPai)
{
    // Here too the new parent goes before the source, which in this case is the row's own ID and
    // not its old parent.
    return DocumentoComum::CopiaLinha(db, tabela, colunas, colunaPai, idNovo, idLinha);
}

// Menor ID das linhas de um pai (0 quando nenhuma).
int PrimeiroFilho(TQuorDB& db, const QString& tabela, const QString& colunaPai, int idPai)
{
    TQuorQuery& q = db.Query2;
    // Table and column names cannot be parameters and go into the text, so pass only names written
    // in the code.
    q.SetSQL(QStringLiteral("SELECT FIRST 1 ID FROM ") + tabela + QStringLiteral(" WHERE ") + colunaPai +
             QStringLiteral(" = :ID_PAI ORDER BY ID"));
    q.ParamByName(QStringLiteral("ID_PAI")).SetInteger(idPai);
    q.Open();
    const int id = q.Eof() ? 0 : q.Fields(0).AsInteger();
    q.Close();
    return id;
}

// IDs das linhas de uma consulta de uma coluna (lidas antes das cópias).
QList<int> IDs(TQuorDB& db, const QString& sql, int idPai)
{
    // The SQL received must name its parameter :ID_ANTIGO and select the ID as the first column.
    // The query is read to the end and closed, which leaves db.Query free for the copies made in
    // the caller's loop.
    TQuorQuery& q = db.Query;
    q.SetSQL(sql);
    q.ParamByName(QStringLiteral("ID_ANTIGO")).SetInteger(idPai);
    q.Open();
    QList<int> ids;
    for (; !q.Eof(); q.Next()) ids << q.Fields(0).AsInteger();
    q.Close();
    return ids;
}

// Makes a new draft from an existing note: header, references, payments, duplicates, trailers,
// volumes with seals, and items with taxes and fuel data. All rows and the new number go in one
// transaction, so a failure halfway leaves neither a partial note nor a used number.
bool TNFModel::clona(int idAntigo, int& idNovo)
{
    idNovo = 0;
    if (idAntigo <= 0) {
        Aviso(QStringLiteral("clona"), __LINE__, QStringLiteral("NF sem ID para clonar!"));
        return false;
    }
    TQuorDB db;
    int modelo = 0;
    try {
        modelo = DocumentoComum::ModeloDoDocumento(db, QStringLiteral("NF"), idAntigo);
    } catch (const std::exception& e) {
        Falha(db, ClasseNFModel, QStringLiteral("clona"), __LINE__, QStringLiteral("Erro ao clonar a NF!"), e);
    }
    // A negative model is the sign that the note does not exist; a database error has already left
    // through the catch above.
    if (modelo < 0) {
        Aviso(QStringLiteral("clona"), __LINE__, QStringLiteral("A NF que você quer clonar não existe mais!"));
        return false;
    }

    int numero = 0;
    int novo = 0;
    try {
        // Outra estação está com o contador preso: tenta de novo do início.
        novo = DocumentoComum::RepeteNoConflito([&]() -> int {
            TTransacao transacao(db);
            // The row's own ID and its parent are left out of the copied columns: the database
            // gives the first and the copy functions supply the second.
            const QString filhos = QStringLiteral("ID, ID_NF");
            // What identifies, dates or authorises the source note is kept out of the copy. Some
            // of these columns get new values in MontaClone, such as series, number and
            // environment; key, protocol and XML must not pass to a draft. A new column of this
            // kind has to be added to this list, because the catalogue would otherwise copy it.
            const QString cNF = ColunasCopiaveis(
                db, QStringLiteral("NF"),
                QStringLiteral("ID, ID_VENDA, ID_USUARIO, SERIE, NNF, CHAVE, CNF, DATA_EMISSAO, HORA_EMISSAO, "
                               "DATA_SAI_ENT, HORA_SAI_ENT, TPAMB, CRT, SITUACAO, CSTAT, NPROT, XMOTIVO, "
                               "DATA_AUTORIZACAO, XML, XML_CANCELADO, DATA_CADASTRO, HORA_CADASTRO, "
                               "DATA_ALTERACAO, HORA_ALTERACAO, VERSAO"));
            const QString cRef = ColunasCopiaveis(db, QStringLiteral("NF_REF"), filhos);
            const QString cPag = ColunasCopiaveis(db, QStringLiteral("NF_PAG"), filhos);
            const QString cDup = ColunasCopiaveis(db, QStringLiteral("NF_DUP"), filhos);
            const QString cReboque = ColunasCopiaveis(db, QStringLiteral("NF_REBOQUE"), filhos);
            const QString cVol = ColunasCopiaveis(db, QStringLiteral("NF_VOL"), filhos);
            // Seals hang from the volume and not from the note, so the parent column left out is
            // ID_VOL; the fuel origins below do the same with ID_COMB.
            const QString cLacre = ColunasCopiaveis(db, QStringLiteral("NF_VOL_LACRE"), QStringLiteral("ID, ID_VOL"));
            const QString cItem = ColunasCopiaveis(db, QStringLiteral("NF_ITENS"), filhos);
            const QString doItem = QStringLiteral("ID, ID_ITEM");
            const QString cICMS = ColunasCopiaveis(db, QStringLiteral("NF_ITEM_ICMS"), doItem);
            const QString cPIS = ColunasCopiaveis(db, QStringLiteral("NF_ITEM_PIS"), doItem);
            const QString cCOFINS = ColunasCopiaveis(db, QStringLiteral("NF_ITEM_COFINS"), doItem);
            const QString cIBSCBS = ColunasCopiaveis(db, QStringLiteral("NF_ITEM_IBSCBS"), doItem);
            const QString cComb = ColunasCopiaveis(db, QStringLiteral("NF_ITEM_COMB"), doItem);
            const QString cOrig = ColunasCopiaveis(db, QStringLiteral("NF_ITEM_COMB_ORIG"), QStringLiteral("ID, ID_COMB"));

            // Número: contador sem linha começa no número em memória; a reserva
            // é a mesma da gravação (um número já tomado na série é pulado).
            const QString campo = Tools->LimpaTexto(CampoContador(modelo), true, 60);
            const QString serie = QString::number(modelo == 55 ? Config->GetNFSerie55() : Config->GetNFSerie65());
            // Creates the counter first, because the reservation on the next line is called
            // without criaContador and would throw if the row were missing.
            DocumentoComum::GaranteContador(db, campo, modelo, NumeroEmMemoria(modelo));
            numero = ReservaNumero(db, campo, modelo, serie);

            TQuorQuery& q = db.Query;
            // A saída, quando a origem tinha, passa a ser o dia e a hora do clone.
            DocumentoComum::MontaClone(
                q, QStringLiteral("NF"), cNF,
                {QStringLiteral("ID_USUARIO"), QStringLiteral("SERIE"), QStringLiteral("NNF"), QStringLiteral("TPAMB"),
                 QStringLiteral("CRT"), QStringLiteral("SITUACAO"), QStringLiteral("DATA_SAI_ENT"),
                 QStringLiteral("HORA_SAI_ENT")},
                {QStringLiteral(":ID_USUARIO"), QStringLiteral(":SERIE"), QStringLiteral(":NNF"),
                 QStringLiteral(":TPAMB"), QStringLiteral(":CRT"), QStringLiteral("0"),
                 QStringLiteral("CASE WHEN DATA_SAI_ENT IS NULL THEN NULL ELSE CAST(:DATA_CADASTRO AS DATE) END"),
                 QStringLiteral("CASE WHEN HORA_SAI_ENT IS NULL THEN NULL ELSE CAST(:HORA_CADASTRO AS TIME) END")},
                idAntigo);
            q.ParamByName(QStringLiteral("ID_USUARIO")).SetInteger(Config->GetUsuarioID());
            q.ParamByName(QStringLiteral("SERIE")).SetString(serie);
            q.ParamByName(QStringLiteral("NNF")).SetInteger(numero);
            // Environment and tax regime follow the settings of today, not those of the source:
            // cloning a test note in production gives a production draft.
            q.ParamByName(QStringLiteral("TPAMB")).SetInteger(Config->GetNFAmbienteProducao() ? 1 : 2);
            q.ParamByName(QStringLiteral("CRT")).SetInteger(Config->GetRegime());
            const int idClone = DocumentoComum::IDDevolvido(q);
            if (idClone <= 0) throw EQuor(QStringLiteral("O banco não devolveu o ID da NF clonada."));

            const QString idNF = QStringLiteral("ID_NF");
            // These four tables hang directly from the note and have no children copied here, so
            // their rows can go over in one call each.
            CopiaFilhos(db, QStringLiteral("NF_REF"), cRef, idAntigo, idClone, idNF);
            CopiaFilhos(db, QStringLiteral("NF_PAG"), cPag, idAntigo, idClone, idNF);
            CopiaFilhos(db, QStringLiteral("NF_DUP"), cDup, idAntigo, idClone, idNF);
            CopiaFilhos(db, QStringLiteral("NF_REBOQUE"), cReboque, idAntigo, idClone, idNF);

            // Volumes go one by one because the seals need the ID of the new row. If volume 7
            // becomes volume 21, the seals of 7 are copied with ID_VOL 21.
            for (int idVol : IDs(db, QStringLiteral("SELECT ID FROM NF_VOL WHERE ID_NF = :ID_ANTIGO ORDER BY ID"), idAntigo)) {
                const int volNovo = CopiaLinha(db, QStringLiteral("NF_VOL"), cVol, idVol, idClone, idNF);
                if (volNovo > 0)
                    CopiaFilhos(db, QStringLiteral("NF_VOL_LACRE"), cLacre, idVol, volNovo, QStringLiteral("ID_VOL"));
            }

            const QString idItem = QStringLiteral("ID_ITEM");
            // Reading by NITEM makes the new IDs grow in the order of the items, whatever the
            // order of the old IDs.
            for (int item : IDs(db, QStringLiteral("SELECT ID FROM NF_ITENS WHERE ID_NF = :ID_ANTIGO ORDER BY NITEM, ID"),
                                idAntigo)) {
                const int itemNovo = CopiaLinha(db, QStringLiteral("NF_ITENS"), cItem, item, idClone, idNF);
                // Without a new item row there is no parent for the taxes and fuel data, so they
                // are skipped.
                if (itemNovo <= 0) continue;
                CopiaFilhos(db, QStringLiteral("NF_ITEM_ICMS"), cICMS, item, itemNovo, idItem);
                CopiaFilhos(db, QStringLiteral("NF_ITEM_PIS"), cPIS, item, itemNovo, idItem);
                CopiaFilhos(db, QStringLiteral("NF_ITEM_COFINS"), cCOFINS, item, itemNovo, idItem);
                CopiaFilhos(db, QStringLiteral("NF_ITEM_IBSCBS"), cIBSCBS, item, itemNovo, idItem);
                // Takes the item's first fuel row and copies it alone, since its new ID is needed
                // as the parent of the origin rows.
                const int comb = PrimeiroFilho(db, QStringLiteral("NF_ITEM_COMB"), idItem, item);
                if (comb > 0) {
                    const int combNovo = CopiaLinha(db, QStringLiteral("NF_ITEM_COMB"), cComb, comb, itemNovo, idItem);
                    if (combNovo > 0)
                        CopiaFilhos(db, QStringLiteral("NF_ITEM_COMB_ORIG"), cOrig, comb, combNovo,
                                    QStringLiteral("ID_COMB"));
                }
            }
            transacao.Confirma();
            return idClone;
        });
    } catch (const std::exception& e) {
        Falha(db, ClasseNFModel, QStringLiteral("clona"), __LINE__, QStringLiteral("Erro ao clonar a NF!"), e);
    }

    try {
        // Runs after the commit: the clone already exists, so a failure here is written to the log
        // and the method still returns true with the new ID.
        AtualizaContadorNF(modelo, numero + 1);
    } catch (...) {
        db.GravaLog(ClasseNFModel + QStringLiteral(".clona"), TextoDaExcecao(std::current_exception()));
    }
    idNovo = novo;
    return true;
}

} // namespace

// Loads the note together with a mark of the row version it was read from, so that a later
// VersaoDaNF can tell whether the row was written in between. With an invalid or missing ID, both
// outputs keep their initial values.
void CarregaNFComVersao(TQuorDB& db, int id, std::shared_ptr<INF>& nf, TVersaoNF& versao)
{
    nf = NovoNF();
    versao = TVersaoNF();
    if (id <= 0) return;
    TQuorQuery& q = db.Query;
    // Data and version come from the same SELECT; read in two commands, the version could already
    // belong to a change that the data does not show. RDB$RECORD_VERSION is the number of the
    // transaction that wrote the row.
    q.SetSQL(QStringLiteral("SELECT N.*, N.RDB$RECORD_VERSION AS VERSAO_DA_LINHA FROM NF N WHERE N.ID = :ID"));
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
    q.Open();
    if (q.Eof()) return;
    LeNFDaConsulta(q, *nf);
    // The connection text goes along because a transaction number means something only within its
    // own database.
    versao.Banco = TextoConexao(db.Conexao.Parametros());
    versao.Transacao = q.FieldByName(QStringLiteral("VERSAO_DA_LINHA")).AsInt64();
}

// Reads only the version, without the weight of the whole header and its XML. A missing note gives
// the initial TVersaoNF, with no database text filled in.
TVersaoNF VersaoDaNF(TQuorDB& db, int id)
{
    TVersaoNF versao;
    TQuorQuery& q = db.Query;
    q.SetSQL(QStringLiteral("SELECT RDB$RECORD_VERSION FROM NF WHERE ID = :ID"));
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
    q.Open();
    if (!q.Eof()) {
        versao.Banco = TextoConexao(db.Conexao.Parametros());
        versao.Transacao = q.Fields(0).AsInt64();
    }
    q.Close();
    return versao;
}

// Creates a draft inside the caller's open transaction and returns its ID, or 0 when the model or
// series was refused with a warning. Nothing is committed here, so the caller writes items and
// payments next and then confirms it all, or undoes it all, number included.
int InsereNFNaTransacao(TQuorDB& db, const std::shared_ptr<INF>& nf, int& numero, int idVenda)
{
    numero = 0;
    // The order matters: a null nf becomes model 0 and is refused by the first test, so the second
    // one never dereferences it.
    if (!ModeloValidoParaSalvar(nf ? nf->GetMODELO() : 0) || !SerieValidaParaSalvar(*nf)) return 0;
    TNFModel model;
    model.DefinirAcao(1).DefinirNF(nf);
    int id = 0;
    try {
        id = model.InsereSemConfirmar(db, numero, idVenda);
    } catch (const std::exception& e) {
        FalhaNaTransacao(ClasseNFModel, QStringLiteral("salvar"), __LINE__, QStringLiteral("Erro ao salvar a NF!"), e);
    }
    // The object gets the number while the transaction is still open; if the caller undoes it,
    // that number belongs to no note. The counter in memory is not touched here, unlike in salvar.
    nf->SetNNF(numero);
    return id;
}

std::shared_ptr<INFModel> NovoNFModel()
{
    return std::make_shared<TNFModel>();
}

// ---------------------------------------------------------------------------
// Situações e travas de edição

QString DescricaoSituacaoNF(int situacao)
{
    // Each text completes the sentence "Esta NF está ..." built by LiberaEdicaoNF, hence the lower
    // case and the missing full stop.
    switch (situacao) {
    case snRascunho: return QStringLiteral("em rascunho");
    case snTransmitindo: return QStringLiteral("sendo transmitida");
    case snAutorizada: return QStringLiteral("autorizada");
    case snRejeitada: return QStringLiteral("rejeitada");
    case snCancelada: return QStringLiteral("cancelada");
    case snDenegada: return QStringLiteral("denegada");
    case snInutilizada: return QStringLiteral("inutilizada");
    case snOutroConteudo: return QStringLiteral("autorizada na SEFAZ com outro conteúdo");
    default: return QStringLiteral("em situação desconhecida");
    }
}

// Only a draft or a rejected note may be edited. The function gives the warning itself, so callers
// just return on false; without Tools it refuses in silence. It looks at the situation alone: an
// open sending is checked separately.
bool LiberaEdicaoNF(int situacao)
{
    if (situacao == snRascunho || situacao == snRejeitada) return true;
    if (Tools)
        Tools->Aviso(Local(Unidade, QStringLiteral("LiberaEdicaoNF"), __LINE__),
                     QStringLiteral("Esta NF está ") + DescricaoSituacaoNF(situacao) +
                         QStringLiteral(" e não pode mais ser alterada!"));
    return false;
}

// Sem versão enviada à espera de desfecho; senão avisa e false.
static bool SemEnvioAguardando(int idNF)
{
    if (!NFComEnvioPendente(idNF)) return true;
    if (!Tools) return false;
    // Substituída na venda: Transmitir a recusa (ela não vai mais à SEFAZ), e
    // o aviso não o oferece.
    int substituta = 0;
    QString texto;
    // The most specific case comes first: a note replaced in its sale, then one in contingency,
    // then one sent without an answer. Tested in another order, a replaced note would get a text
    // that tells the user to transmit it.
    if (NFSubstituidaPendente(idNF, substituta))
        texto = TextoNFSubstituida(substituta) +
                QStringLiteral(" Até lá ela não pode ser alterada, excluída nem inutilizada.");
    else
        texto = NFEmContingencia(idNF) ? TextoEmContingencia : TextoEnvioPendente;
    Tools->Aviso(Local(Unidade, QStringLiteral("NFEmEdicao"), __LINE__), texto);
    return false;
}

// Answers, with a warning, whether the note can be edited at this moment. Nothing stays locked
// after it returns, so the writes repeat the rule within their own statement or transaction.
bool NFEmEdicao(int id)
{
    if (id <= 0) return false;
    const int situacao = DocumentoComum::SituacaoDoDocumento(QStringLiteral("NF"), id);
    if (situacao < 0) {
        if (Tools)
            Tools->Aviso(Local(Unidade, QStringLiteral("NFEmEdicao"), __LINE__),
                         QStringLiteral("A NF deste registro não existe mais!"));
        return false;
    }
    // The situation is tested first and the && stops there, so the user sees a single message.
    return LiberaEdicaoNF(situacao) && SemEnvioAguardando(id);
}

bool NFEmEdicaoPeloFilho(const QString& tabela, int id)
{
    if (id <= 0) return false;
    const QString t = tabela.trimmed().toUpper();
    // The table name goes into the SQL text, so only names from the fixed list pass. An unknown
    // one is a mistake in the calling code and not in the data, hence an exception instead of a
    // warning.
    if (!TabelasFilhas.contains(t))
        throw EQuor(Local(Unidade, QStringLiteral("NFEmEdicaoPeloFilho"), __LINE__) + QuebraMensagem +
                    QStringLiteral("Tabela filha da NF desconhecida: ") + tabela);
    int situacao = 0;
    int idNF = 0;
    {
        // The inner braces close this connection before the tests at the end, which may open a
        // dialog and wait for the user.
        TQuorDB db;
        TQuorQuery& q = db.Query;
        q.ClearSQL();
        q.AddSQL(QStringLiteral("SELECT N.SITUACAO FROM ") + t + QStringLiteral(" F"));
        q.AddSQL(QStringLiteral("  INNER JOIN NF N ON N.ID = F.ID_NF"));
        q.AddSQL(QStringLiteral("WHERE F.ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
        // The inner join also comes back empty when the row is there but its note is not, which is
        // why the message covers both.
        if (q.Eof()) {
            if (Tools)
                Tools->Aviso(Local(Unidade, QStringLiteral("NFEmEdicaoPeloFilho"), __LINE__),
                             QStringLiteral("O registro não existe mais, ou a NF dele foi excluída!"));
            return false;
        }
        situacao = q.Fields(0).AsInteger();
        q.SetSQL(QStringLiteral("SELECT F.ID_NF FROM ") + t + QStringLiteral(" F WHERE F.ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
        idNF = q.Eof() ? 0 : q.Fields(0).AsInteger();
    }
    return LiberaEdicaoNF(situacao) && SemEnvioAguardando(idNF);
}

namespace {

// A trava de edição da NF nas gravações das linhas dela (a mesma condição da
// gravação do cabeçalho).
const DocumentoComum::TTravaDeEdicao& TravaDaNF()
{
    // Joins in one object the SQL condition of the lock and the function that explains a refusal
    // to the user, so lines and header follow the same rule. Being a local static, it is built on
    // the first call.
    static const DocumentoComum::TTravaDeEdicao trava{
        QStringLiteral("NF"), SemEnvioPendente, Unidade, QStringLiteral("NFEmEdicao"),
        QStringLiteral("A NF deste registro não existe mais!"),
        QStringLiteral("A NF acabou de mudar em outra estação: nada foi gravado. Confira a nota e tente de novo."),
        [](int idNF, int situacao) { return LiberaEdicaoNF(situacao) && SemEnvioAguardando(idNF); }};
    return trava;
}

} // namespace

bool GravaNaNFEmEdicao(TQuorDB& db, int idNF, const std::function<bool(TTransacao&)>& grava)
{
    return DocumentoComum::GravaNoDocumentoEmEdicao(db, TravaDaNF(), idNF, grava);
}

bool GravaNaNFPeloFilho(TQuorDB& db, const QString& tabela, int id,
                        const std::function<bool(TTransacao&, int idNF)>& grava)
{
    // An ID of 0 or less is refused without a warning, before the table name is looked at.
    if (id <= 0) return false;
    const QString t = tabela.trimmed().toUpper();
    if (!TabelasFilhas.contains(t))
        throw EQuor(Local(Unidade, QStringLiteral("NFEmEdicaoPeloFilho"), __LINE__) + QuebraMensagem +
                    QStringLiteral("Tabela filha da NF desconhecida: ") + tabela);
    // The note is found from the line's own ID, so the caller does not have to know it: grava
    // receives idNF as its second argument.
    return DocumentoComum::GravaNoDocumentoPelaLinha(
        db, TravaDaNF(), {QStringLiteral("SELECT F.ID_NF FROM ") + t + QStringLiteral(" F WHERE F.ID = :ID")}, id,
        QStringLiteral("NFEmEdicaoPeloFilho"), QStringLiteral("O registro não existe mais, ou a NF dele foi excluída!"),
        grava);
}

void DefineAntesDeConfirmarNaNF(std::function<void(int idNF)> chamada)
{
    // An empty function has to be passed on as nullptr. Wrapped in the lambda below, it would look
    // like a valid hook and throw when called.
    if (!chamada) {
        DocumentoComum::DefineAntesDeConfirmarNoDocumento(nullptr);
        return;
    }
    DocumentoComum::DefineAntesDeConfirmarNoDocumento([chamada](const QString& tabela, int id) {
        // The shared hook is told the table of the document being confirmed; changes in tables
        // other than NF are not passed on.
        if (tabela == QLatin1String("NF")) chamada(id);
    });
}

// Brings the series to one form and tells its value apart: " 001 " gives "1" and 1, a blank gives
// a blank and 0, and "A1" gives "0" and -1. The returned text does not tell an invalid series from
// series 0, so whoever has to refuse one must look at valor.
QString NormalizaSerieNF(const QString& serie, int* valor)
{
    const QString s = serie.trimmed();
    if (s.isEmpty()) {
        if (valor) *valor = 0;
        return QString();
    }
    bool ok = false;
    const int n = s.toInt(&ok);
    if (valor) *valor = ok ? n : -1;
    return QString::number(ok ? n : 0);
}

// Stores the transmission's answer in the caller's transaction, without committing. A false return
// means that the note was not in a state or possession that allows it; no warning is shown, so the
// caller decides what to do.
bool GravaRetornoNFNaTransacao(TQuorDB& db, int id, const TRetornoNF& retorno, bool* semDesfecho)
{
    TQuorQuery& q = db.Query;
    // The statement built here ends in its RETURNING list with the ID first. The line added next
    // relies on that: it becomes the second field, read below as Fields(1).
    PoeVeredito(q, id, retorno, false);
    // A mesma gravação devolve, ao lado do ID, se a NF ainda tem versão
    // enviada fora da contingência sem desfecho (nenhuma consulta a mais).
    if (semDesfecho)
        q.AddSQL(QStringLiteral("  , (SELECT COUNT(*) FROM NF_ENVIOS E WHERE E.ID_NF = NF.ID AND E.RESULTADO = 0 AND "
                                "COALESCE(E.TPEMIS, 1) <> 9)"));
    q.Open();
    const bool casou = !q.Eof() && !q.Fields(0).IsNull();
    // Written only when the UPDATE matched; otherwise the caller's variable keeps the value it
    // had.
    if (casou && semDesfecho) *semDesfecho = q.Fields(1).AsInteger() > 0;
    q.Close();
    return casou;
}

// ---------------------------------------------------------------------------
// Inutilização de numeração sem NF

namespace {


// A faixa gravada na CHAVE do evento de inutilização sem NF: modelo (2),
// série (3), primeiro e último número (9 cada).
QString FaixaInutilizada(int modelo, int serie, int inicio, int fim)
{
    // Model 65, series 2, numbers 100 to 105 give "65002000000100000000105", always 23 characters
    // for values within these widths. NumeroIndisponivel and RecusaDaFaixa cut this text by
    // position, so the widths cannot change in one place alone.
    return QStringLiteral("%1%2%3%4")
        .arg(modelo, 2, 10, QLatin1Char('0'))
        .arg(serie, 3, 10, QLatin1Char('0'))
        .arg(inicio, 9, 10, QLatin1Char('0'))
        .arg(fim, 9, 10, QLatin1Char('0'));
}

// Quantos números a faixa pode começar depois do próximo do contador (os
// do meio ficam para os próximos documentos, um a um).
constexpr int MaximoNumerosAntesDaFaixa = 100000;

// O contador do modelo passa do fim da faixa (na transação de q, que o
// prende até o fim) quando a série é a em uso: um número inutilizado nunca
// sai dele. Os números entre o contador e o começo da faixa (a faixa pedida
// adiante dele) ficam tomados sem dono: os próximos documentos da série os
// usam. O contador de outra série não é este (a reserva pula os
// inutilizados dela se ela voltar a ser a em uso). Vazio, ou o motivo da
// recusa (a faixa longe demais do contador).
QString PassaContadorDaFaixa(TQuorQuery& q, int modelo, const QString& serieNormalizada, int inicio, int fim)
{
    const QString campo = CampoContador(modelo);
    // A série em uso é a das configurações deste processo (a mesma que a
    // venda dele põe na nota).
    const TConfigPapeis<IConfigNumeracao> Config;
    const QString emUso = QString::number(modelo == 55 ? Config->GetNFSerie55() : Config->GetNFSerie65());
    DocumentoComum::PoeSQL(q, {QStringLiteral("SELECT FIRST 1 C.VALOR FROM CONFIG C WHERE C.CAMPO = :CAMPO ORDER BY C.ID")});
    q.ParamByName(QStringLiteral("CAMPO")).SetString(campo);
    q.Open();
    // A missing row, a NULL or a text that is not a number all become 0, and the next test then
    // leaves without moving anything.
    const int contador = q.Eof() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsString().trimmed().toInt();
    q.Close();
    // Nothing to do when the range is of another series, when there is no usable counter, or when
    // the counter has already passed the end: with the counter at 50, the range 10 to 20 needs no
    // change.
    if (emUso != serieNormalizada || contador <= 0 || contador > fim) return QString();
    // The subtraction is done in 64 bits, so it cannot overflow. With the counter at 1, a range
    // starting at 100001 is still accepted, and one starting at 100002 is refused.
    if (qint64(inicio) - contador > MaximoNumerosAntesDaFaixa)
        return QStringList({QStringLiteral("A faixa começa no número %1, e o próximo número da série %2 é o %3: os "
                                           "%4 números do meio ficariam sem uso.")
                                .arg(inicio)
                                .arg(serieNormalizada)
                                .arg(contador)
                                .arg(inicio - contador),
                            QStringLiteral("Confira o primeiro e o último número da faixa.")})
            .join(QStringLiteral("\r\n"));
    // Moves the counter and notes the skipped numbers in one trip to the server. With the counter
    // at 50 and the range 53 to 60, it becomes 61, and 50, 51 and 52 go to NUMEROS_TOMADOS without
    // an owner. If the counter passed the end since it was read, the UPDATE matches nothing, N
    // stays NULL and the loop does not run. The unquoted names in the header are the query
    // parameters set below; the quoted ones are the block's own variables.
    DocumentoComum::PoeSQL(q, {QStringLiteral("EXECUTE BLOCK (CAMPO TYPE OF COLUMN NUMEROS_TOMADOS.CAMPO = :CAMPO,"),
                               QStringLiteral("  SERIE TYPE OF COLUMN NUMEROS_TOMADOS.SERIE = :SERIE,"),
                               QStringLiteral("  INICIO INTEGER = :INICIO, FIM INTEGER = :FIM)"),
                               QStringLiteral("AS"),
                               QStringLiteral("DECLARE ANTERIOR TYPE OF COLUMN CONFIG.VALOR;"),
                               QStringLiteral("DECLARE N INTEGER;"),
                               QStringLiteral("BEGIN"),
                               QStringLiteral("  UPDATE CONFIG SET VALOR = :\"FIM\" + 1"),
                               QStringLiteral("   WHERE ID = (SELECT MIN(C.ID) FROM CONFIG C WHERE C.CAMPO = :\"CAMPO\")"),
                               QStringLiteral("     AND TRIM(VALOR) SIMILAR TO '[0-9]{1,9}' AND CAST(VALOR AS INTEGER) <= :\"FIM\""),
                               QStringLiteral("   RETURNING OLD.VALOR INTO :\"ANTERIOR\";"),
                               QStringLiteral("  N = CAST(ANTERIOR AS INTEGER);"),
                               QStringLiteral("  WHILE (N IS NOT NULL AND N < INICIO) DO"),
                               QStringLiteral("  BEGIN"),
                               QStringLiteral("    IF (NOT EXISTS (SELECT 1 FROM NUMEROS_TOMADOS T WHERE T.CAMPO = :\"CAMPO\""),
                               QStringLiteral("        AND T.SERIE = :\"SERIE\" AND T.NUMERO = :\"N\")) THEN"),
                               QStringLiteral("      INSERT INTO NUMEROS_TOMADOS (CAMPO, SERIE, NUMERO) VALUES (:\"CAMPO\", :\"SERIE\", :\"N\");"),
                               QStringLiteral("    N = N + 1;"),
                               QStringLiteral("  END"),
                               QStringLiteral("END")});
    q.ParamByName(QStringLiteral("CAMPO")).SetString(campo);
    q.ParamByName(QStringLiteral("SERIE")).SetString(serieNormalizada);
    q.ParamByName(QStringLiteral("INICIO")).SetInteger(inicio);
    q.ParamByName(QStringLiteral("FIM")).SetInteger(fim);
    q.ExecSQL();
    q.Close();
    return QString();
}

// Os números tomados (NUMEROS_TOMADOS) do contador do modelo na série e na
// faixa que têm dono vivo no servidor (vivos) ou não (os outros: sem dono,
// ou de um processo que parou).
std::vector<int> TomadosNaFaixa(TQuorQuery& q, int modelo, const QString& serie, int inicio, int fim, bool vivos,
                                const QString& ignorada = QString())
{
    // The IS NOT NULL test makes the whole condition false, and not unknown, for a line without an
    // owner. The negated form used when vivos is false therefore still finds that line.
    const QString vivo = QStringLiteral("(T.POSSE IS NOT NULL AND T.POSSE <> :IGNORADA AND ") +
                         PosseVivaNoServidor(QStringLiteral("T.POSSE")) + QStringLiteral(")");
    DocumentoComum::PoeSQL(q, {QStringLiteral("SELECT T.NUMERO FROM NUMEROS_TOMADOS T"),
                               QStringLiteral("WHERE T.CAMPO = :CAMPO AND T.SERIE = :SERIE AND T.NUMERO BETWEEN :INICIO AND :FIM"),
                               QStringLiteral("  AND ") + (vivos ? vivo : QStringLiteral("NOT ") + vivo),
                               QStringLiteral("ORDER BY T.NUMERO")});
    q.ParamByName(QStringLiteral("CAMPO")).SetString(CampoContador(modelo));
    q.ParamByName(QStringLiteral("SERIE")).SetString(NormalizaSerieNF(serie));
    q.ParamByName(QStringLiteral("INICIO")).SetInteger(inicio);
    q.ParamByName(QStringLiteral("FIM")).SetInteger(fim);
    q.ParamByName(QStringLiteral("IGNORADA")).SetString(ignorada);
    q.Open();
    std::vector<int> achados;
    // The numbers come in ascending order from the SQL, so the first element is the lowest; the
    // refusal message relies on that.
    for (; !q.Eof(); q.Next()) achados.push_back(q.Fields(0).AsInteger());
    q.Close();
    return achados;
}

} // namespace

namespace {
QString RecusaDaFaixa(TQuorQuery& q, int modelo, const QString& s, int valorSerie, int inicio, int fim,
                      const QString& ignorada = QString());
} // namespace

// Checks a range before the user is asked to go on, and returns the reason for refusing it or an
// empty text. It holds nothing, so the answer can change at any time; ReservaFaixaParaInutilizar
// repeats the check in its own transaction.
QString RecusaInutilizacaoSemNF(int modelo, const QString& serie, int inicio, int fim)
{
    if (modelo != 55 && modelo != 65) return QStringLiteral("A inutilização de numeração é da NF-e (55) e da NFC-e (65).");
    int valorSerie = -1;
    const QString s = NormalizaSerieNF(serie, &valorSerie);
    if (s.isEmpty() || valorSerie < 0 || valorSerie > 999) return QStringLiteral("Informe a série (de 0 a 999).");
    // The upper limit is the largest number that fits in the nine digits each end has in the range
    // key. A range of a single number, with both ends equal, is valid.
    if (inicio <= 0 || fim < inicio || fim > 999999999)
        return QStringLiteral("Informe o primeiro e o último número da faixa (de 1 a 999999999, o último não menor "
                              "que o primeiro).");
    TQuorDB db;
    return RecusaDaFaixa(db.Query, modelo, s, valorSerie, inicio, fim);
}

namespace {

// A faixa conferida na transação de q: vazio quando pode ser inutilizada.
// O número tomado pela posse `ignorada` (a de quem reserva a faixa) não é
// recusado.
QString RecusaDaFaixa(TQuorQuery& q, int modelo, const QString& s, int valorSerie, int inicio, int fim,
                      const QString& ignorada)
{
    // Three checks, from the clearest reason to the least visible: a note already uses a number of
    // the range, a running program holds one, or the range meets another voided before. The first
    // that applies gives the text, and the lowest number is the one named.
    DocumentoComum::PoeSQL(q, {QStringLiteral("SELECT FIRST 1 NNF FROM NF WHERE ") +
                                   CondicaoNumeroNaSerie(s, QStringLiteral("NNF BETWEEN :INICIO AND :FIM")) +
                                   QStringLiteral(" ORDER BY NNF")});
    q.ParamByName(QStringLiteral("MODELO")).SetInteger(modelo);
    PoeSerie(q, s);
    q.ParamByName(QStringLiteral("INICIO")).SetInteger(inicio);
    q.ParamByName(QStringLiteral("FIM")).SetInteger(fim);
    q.Open();
    if (!q.Eof()) {
        const int nnf = q.Fields(0).AsInteger();
        q.Close();
        return QStringList({QStringLiteral("O número %1 (série %2) tem NF na lista: ele não é inutilizado por aqui.").arg(nnf).arg(s),
                       QStringLiteral("A NF em rascunho ou rejeitada se inutiliza pelo Inutilizar com ela "
                                      "selecionada; a autorizada se CANCELA.")}).join(QStringLiteral("\r\n"));
    }
    q.Close();
    // Only owners still connected count; numbers left by a program that stopped, or with no owner,
    // do not prevent the voiding.
    const std::vector<int> vivos = TomadosNaFaixa(q, modelo, s, inicio, fim, true, ignorada);
    if (!vivos.empty())
        return QStringList({QStringLiteral("O número %1 foi tomado por um computador que está com o programa aberto e "
                                      "grava a nota dele agora: não pode ser inutilizado.")
                           .arg(vivos.front()),
                       QStringLiteral("Espere a nota aparecer na lista.")}).join(QStringLiteral("\r\n"));
    DocumentoComum::PoeSQL(q, {QStringLiteral("SELECT CHAVE FROM NF_EVENTOS WHERE ID_NF IS NULL AND TIPO = 3")});
    q.Open();
    for (; !q.Eof(); q.Next()) {
        const QString f = q.Fields(0).AsString().trimmed();
        // The key has to be 23 characters long (2 + 3 + 9 + 9) before it is cut; ranges of another
        // model or series are passed over.
        if (f.size() != 23 || f.left(2).toInt() != modelo || f.mid(2, 3).toInt() != valorSerie) continue;
        const int de = f.mid(5, 9).toInt();
        const int ate = f.mid(14, 9).toInt();
        // Two ranges meet when each starts no later than the other ends. A stored 10 to 20 meets a
        // requested 15 to 30 (10 <= 30 and 20 >= 15), but not 21 to 30, since 20 is less than 21.
        if (de <= fim && ate >= inicio) {
            q.Close();
            return QStringLiteral("A numeração %1 a %2 (série %3, modelo %4) já foi inutilizada na SEFAZ: veja os "
                                  "números na exportação para a contabilidade.")
                .arg(de)
                .arg(ate)
                .arg(s)
                .arg(modelo);
        }
    }
    q.Close();
    return QString();
}

// A validação dos valores da faixa: vazio quando valem (a série normalizada
// e o valor dela saem em s e valorSerie).
QString FaixaInvalida(int modelo, const QString& serie, int inicio, int fim, QString& s, int& valorSerie)
{
    // Runs the checks that need no database. The series goes out in s and valorSerie, which the
    // caller should use only when the text returned is empty.
    if (modelo != 55 && modelo != 65) return QStringLiteral("A inutilização de numeração é da NF-e (55) e da NFC-e (65).");
    valorSerie = -1;
    s = NormalizaSerieNF(serie, &valorSerie);
    if (s.isEmpty() || valorSerie < 0 || valorSerie > 999) return QStringLiteral("Informe a série (de 0 a 999).");
    if (inicio <= 0 || fim < inicio || fim > 999999999)
        return QStringLiteral("Informe o primeiro e o último número da faixa (de 1 a 999999999, o último não menor "
                              "que o primeiro).");
    return QString();
}

} // namespace

// Takes a range for this process before the voiding is requested: it moves the counter past it,
// claims the loose numbers, checks for conflicts and commits. An empty return means the range is
// held and marked, until SoltaFaixaReservada removes the mark. Any other return is the reason,
// with the whole transaction undone, counter included.
QString ReservaFaixaParaInutilizar(int modelo, const QString& serie, int inicio, int fim)
{
    QString s;
    int valorSerie = -1;
    if (const QString invalida = FaixaInvalida(modelo, serie, inicio, fim, s, valorSerie); !invalida.isEmpty())
        return invalida;
    const QString posse = PosseDoProcesso();
    // Declared outside so that the result survives the lambda; each attempt assigns it again, and
    // a text from an attempt undone by a conflict does not remain.
    QString recusa;
    TQuorDB db;
    DocumentoComum::RepeteNoConflito([&] {
        TTransacao transacao(db);
        TQuorQuery& q = db.Query;
        // Primeiro o contador, preso até o fim: nenhuma reserva dá agora um
        // número da faixa, e o da série em uso passa do último dela.
        recusa = PassaContadorDaFaixa(q, modelo, s, inicio, fim);
        if (!recusa.isEmpty()) {
            transacao.Desfaz();
            return 0;
        }
        // As linhas da faixa sem dono vivo (ou deste processo) passam a ser
        // deste: presa a de um documento sendo gravado (a linha tirada na
        // transação dele), o comando esbarra e a tentativa espera a nota
        // aparecer (e então a recusa pela nota).
        DocumentoComum::PoeSQL(q, {QStringLiteral("UPDATE NUMEROS_TOMADOS T SET T.POSSE = :POSSE"),
                                   QStringLiteral("WHERE T.CAMPO = :CAMPO AND T.SERIE = :SERIE AND T.NUMERO BETWEEN :INICIO AND :FIM"),
                                   QStringLiteral("  AND (T.POSSE IS NULL OR T.POSSE = :POSSE OR NOT ") +
                                       PosseVivaNoServidor(QStringLiteral("T.POSSE")) + QStringLiteral(")")});
        q.ParamByName(QStringLiteral("POSSE")).SetString(posse);
        q.ParamByName(QStringLiteral("CAMPO")).SetString(CampoContador(modelo));
        q.ParamByName(QStringLiteral("SERIE")).SetString(s);
        q.ParamByName(QStringLiteral("INICIO")).SetInteger(inicio);
        q.ParamByName(QStringLiteral("FIM")).SetInteger(fim);
        q.ExecSQL();
        q.Close();
        // Passing this process's own posse keeps the lines claimed just above from being reported
        // as held by someone else. The check comes after the claim, when the range can no longer
        // change owner.
        recusa = RecusaDaFaixa(q, modelo, s, valorSerie, inicio, fim, posse);
        if (!recusa.isEmpty()) {
            // Undoes the counter change and the claim as well, so a refused range leaves no trace.
            transacao.Desfaz();
            return 0;
        }
        transacao.Confirma();
        return 0;
    });
    // The mark is set only after the commit and only on success, so a refused range has nothing to
    // release.
    if (recusa.isEmpty()) DocumentoComum::MarcaFaixaEmInutilizacao(CampoContador(modelo), s, inicio, fim, true);
    return recusa;
}

void SoltaFaixaReservada(int modelo, const QString& serie, int inicio, int fim)
{
    // The series is normalised as in the reservation, so a range reserved as "1" is also released
    // by "001". Model and both ends must be the same ones that were reserved.
    DocumentoComum::MarcaFaixaEmInutilizacao(CampoContador(modelo), NormalizaSerieNF(serie), inicio, fim, false);
}

// Gathers the numbers that were taken from the counter and never became a note, as ranges ready to
// be voided. Numbers held by a program still running are left out, because their notes may be on
// the way.
std::vector<TFaixaSemNota> FaixasSemNotaNF(int modelo, bool ativo, const QString& serieEmUso)
{
    const QString campo = CampoContador(modelo);
    const QString emUso = NormalizaSerieNF(serieEmUso);
    TQuorDB db;
    TQuorQuery& q = db.Query;
    DocumentoComum::PoeSQL(q, {QStringLiteral("SELECT T.SERIE, T.NUMERO FROM NUMEROS_TOMADOS T WHERE T.CAMPO = :CAMPO"),
                               QStringLiteral("  AND NOT (T.POSSE IS NOT NULL AND ") +
                                   PosseVivaNoServidor(QStringLiteral("T.POSSE")) + QStringLiteral(")")});
    q.ParamByName(QStringLiteral("CAMPO")).SetString(campo);
    q.Open();
    std::vector<std::pair<QString, int>> anotados;
    for (; !q.Eof(); q.Next()) {
        const int numero = q.Fields(1).AsInteger();
        if (numero <= 0) continue;
        const QString serie = NormalizaSerieNF(q.Fields(0).AsString());
        // With ativo true, the series in use is skipped: its loose numbers still go to the next
        // documents, so offering them for voiding would waste them.
        if (ativo && serie == emUso) continue;
        anotados.emplace_back(serie, numero);
    }
    q.Close();
    // Sorting puts equal pairs side by side for unique and consecutive numbers side by side for
    // the merge below. Equal pairs do occur, since "1" and "001" become the same series after
    // normalising.
    std::sort(anotados.begin(), anotados.end());
    anotados.erase(std::unique(anotados.begin(), anotados.end()), anotados.end());
    std::vector<TFaixaSemNota> faixas;
    for (const auto& [serie, numero] : anotados) {
        // A number that has a note is dropped and also splits the range around it: with 5, 6, 7
        // and 8 noted and a note with number 6, the result is 5 to 5 and 7 to 8.
        if (ExisteNumero(db, modelo, serie, numero, 0)) continue;
        // Extends the last range when the series is the same and the number follows its end;
        // otherwise a new range starts with this number at both ends.
        if (!faixas.empty() && faixas.back().Serie == serie && faixas.back().Fim + 1 == numero)
            faixas.back().Fim = numero;
        else
            faixas.push_back({modelo, serie, numero, numero});
    }
    return faixas;
}

// Records a voiding that has its SEFAZ answer. The event, the removal of the loose numbers and the
// counter go in one transaction, so no number of the range can be handed out while the event is
// missing. The audit entry is written afterwards and is not part of that transaction.
void GravaInutilizacaoSemNF(int modelo, const QString& serie, int ano, int inicio, int fim, int tpAmb,
                            const QString& justificativa, const QString& nProt, int cStat, const QString& xMotivo,
                            const QString& xml)
{
    int valorSerie = 0;
    const QString s = NormalizaSerieNF(serie, &valorSerie);
    TQuorDB db;
    DocumentoComum::RepeteNoConflito([&] {
        TTransacao transacao(db);
        TQuorQuery& q = db.Query;
        // The NULL in ID_NF together with type 3 is what marks a range without a note:
        // NumeroIndisponivel and RecusaDaFaixa search by exactly these two values.
        DocumentoComum::PoeSQL(q, {QStringLiteral("INSERT INTO NF_EVENTOS (ID_NF, TIPO, SEQUENCIA, DATA_HORA, TPAMB, CHAVE, DESCR, "
                                  "NPROT, CSTAT, XMOTIVO, XML)"),
                   QStringLiteral("VALUES (NULL, 3, 1, :DATA_HORA, :TPAMB, :CHAVE, :DESCR, :NPROT, :CSTAT, :XMOTIVO, "
                                  ":XML)")});
        q.ParamByName(QStringLiteral("DATA_HORA")).SetDateTime(NFComum::AgoraNaUFDaEmpresa());
        q.ParamByName(QStringLiteral("TPAMB")).SetInteger(tpAmb);
        q.ParamByName(QStringLiteral("CHAVE")).SetString(FaixaInutilizada(modelo, valorSerie, inicio, fim));
        // The year appears only in this text, because the range key has no place for it. The
        // justification is the last value inserted, so a "%1" typed in it is not replaced by
        // another one.
        q.ParamByName(QStringLiteral("DESCR"))
            .SetString(Tools->LimpaTexto(QStringLiteral("Numeração %1 a %2, série %3, modelo %4, ano %5 - %6")
                                             .arg(inicio)
                                             .arg(fim)
                                             .arg(s)
                                             .arg(modelo)
                                             .arg(ano)
                                             .arg(justificativa),
                                         true, 1000));
        q.ParamByName(QStringLiteral("NPROT")).SetString(nProt);
        q.ParamByName(QStringLiteral("CSTAT")).SetInteger(cStat);
        q.ParamByName(QStringLiteral("XMOTIVO")).SetString(xMotivo.left(255));
        q.ParamByName(QStringLiteral("XML")).SetString(xml);
        q.ExecSQL();
        q.Close();
        // Os números da faixa não vão para nenhum documento: as linhas deles
        // saem, e o contador passa do último (também quando a faixa foi
        // pedida fora de ReservaFaixaParaInutilizar).
        DocumentoComum::PoeSQL(q, {QStringLiteral("DELETE FROM NUMEROS_TOMADOS WHERE CAMPO = :CAMPO AND SERIE = :SERIE"),
                                   QStringLiteral("  AND NUMERO BETWEEN :INICIO AND :FIM")});
        q.ParamByName(QStringLiteral("CAMPO")).SetString(CampoContador(modelo));
        q.ParamByName(QStringLiteral("SERIE")).SetString(s);
        q.ParamByName(QStringLiteral("INICIO")).SetInteger(inicio);
        q.ParamByName(QStringLiteral("FIM")).SetInteger(fim);
        q.ExecSQL();
        q.Close();
        // The text returned is not read here. A range too far ahead of the counter is still
        // recorded and leaves the counter where it is; the reservation skips its numbers later
        // because of the event inserted above.
        PassaContadorDaFaixa(q, modelo, s, inicio, fim);
        transacao.Confirma();
        return 0;
    });
    // Quem inutilizou (pela lista ou pela oferta depois do login) fica na
    // auditoria, com o usuário.
    NovoAuditoriaModel()->registra(
        QStringLiteral("NF_EVENTOS"), QStringLiteral("INUTILIZACAO"), QString(),
        inicio == fim ? QString::number(inicio) : QStringLiteral("%1 a %2").arg(inicio).arg(fim),
        QStringLiteral("Inutilização da numeração %1 (série %2, modelo %3) sem NF - protocolo %4")
            .arg(inicio == fim ? QString::number(inicio) : QStringLiteral("%1 a %2").arg(inicio).arg(fim), s)
            .arg(modelo)
            .arg(nProt.isEmpty() ? QStringLiteral("cStat %1").arg(cStat) : nProt));
}
