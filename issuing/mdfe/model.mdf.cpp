/*
 * Stores MDF-e headers in the table MDFE and decides whether a manifest may still be edited. The
 * model receives a mode and a record through chained calls; saving then inserts with a number
 * reserved from the counter, or updates a row that is still a draft or rejected. Importing and
 * cloning work on the same counter. Changes of situation run as conditional commands whose
 * returned ID tells whether a row was accepted. The free functions near the end find the manifest
 * behind a child or grandchild row and apply the same edit rule to it. Rules shared with other
 * documents come from DocumentoComum.
 */
#include "issuing/mdfe/model.mdf.h"
#include "data/QuorConfigPapel.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/FirebirdCliente.h"
#include "data/QuorDB.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "issuing/documento/model.documento_comum.h"
#include "issuing/nfe/model.nf_comum.h"
#include "masterdata/model.cliente_fornecedor_comum.h"
#include "platform/EstadosBR.h"

#include <QRandomGenerator>
#include <QStandardItemModel>
#include <QThread>

#include <algorithm>

using NFComum::Falha;

namespace {

// Names the origin in the warnings of the model's methods, in the failure reports and in the log
// line of the import.
const QString ClasseMDFModel = QStringLiteral("TMDFModel");
const QString Unidade = QStringLiteral("model.mdf");
// Counter columns of the configuration in the database. Inclusion and cloning reserve from the
// number column; the series column is only passed on by the import, which may move both.
const QString CampoNumero = QStringLiteral("NF_NUMERO_58");
const QString CampoSerie = QStringLiteral("NF_SERIE_58");
constexpr int ModeloMDF = 58;

// Warning for the methods of the model. Callers pass __LINE__ themselves, because inside this
// function it would give the line of the helper.
void AvisoMDF(const QString& metodo, int linha, const QString& mensagem)
{
    NFComum::AvisoNF(ClasseMDFModel, metodo, linha, mensagem);
}

// Warning for the free functions, which have no class to name. Without a Tools object the message
// is simply not shown, and the caller still returns its false.
void AvisoUnidade(const QString& rotina, int linha, const QString& mensagem)
{
    if (Tools) Tools->Aviso(Local(Unidade, rotina, linha), mensagem);
}

// Tabelas filhas e netas aceitas pelas travas de edição (os nomes vão no
// texto do SQL, então só os daqui).
const QStringList TabelasFilhas = {QStringLiteral("MDFE_CARREGA"),  QStringLiteral("MDFE_PERCURSO"),
                                   QStringLiteral("MDFE_CONDUTOR"), QStringLiteral("MDFE_REBOQUE"),
                                   QStringLiteral("MDFE_DESCARGA"), QStringLiteral("MDFE_SEGURO")};
// One permitted path from a grandchild table to its child table: Campo is the column of Neta that
// holds the ID of Filho.
struct TNeta {
    const char* Neta;
    const char* Filho;
    const char* Campo;
};
// ConsultaPelaNeta accepts only these complete rows, so a grandchild cannot be combined with the
// child or the link column of another row. A new grandchild table must be added here before the
// edit locks accept it.
const TNeta TabelasNetas[] = {
    {"MDFE_DESC_DOC", "MDFE_DESCARGA", "ID_DESCARGA"},
    {"MDFE_SEGURO_AVERB", "MDFE_SEGURO", "ID_MDFE_SEGURO"},
};

// Gives the starting value for a counter that has no number in the database yet.
int NumeroEmMemoria()
{
    // Configurações que a função lê (numeração fiscal); encobre o Config global.
    const TConfigPapeis<IConfigNumeracao> Config;
    // The lower bound of 1 covers a configuration that was not filled in: 0 becomes 1, while 250
    // stays 250.
    return std::max(1, Config->GetNFNumero58());
}

// Overload for the constant SQL texts below; N is deduced from the array, so lines can be added
// without keeping a count. The DocumentoComum version brought in next takes the lists built at run
// time.
template <size_t N>
void PoeSQL(TQuorQuery& q, const char* const (&linhas)[N])
{
    // Removes the text of the previous command first, since the same query object serves several
    // commands in a row.
    q.ClearSQL();
    for (const char* l : linhas) q.AddSQL(QString::fromUtf8(l));
}

using DocumentoComum::PoeSQL;

using DocumentoComum::PoeMotivo;
using DocumentoComum::PoeProtocolo;
// Texto que vai para coluna opcional: NULL quando em branco.
const auto TextoOuNulo = DocumentoComum::PoeTextoOuNulo;
const auto DataHoraOuNulo = DocumentoComum::PoeDataHoraOuNulo;

// For numeric columns where zero means "not informed". It does not fit columns in which zero is a
// real value.
void InteiroOuNulo(TQuorQuery& q, const QString& nome, int valor)
{
    if (valor == 0) q.ParamByName(nome).Clear();
    else q.ParamByName(nome).SetInteger(valor);
}

// Parâmetros do cabeçalho comuns à inclusão, à alteração e à importação.
void PoeParametros(TQuorQuery& q, const IMDF& m)
{
    // The three short forms differ in how they treat an absent value: blank text and a zero passed
    // to opcional become NULL, while inteiro writes the zero. The names are at once parameter and
    // column names, so a wrong one does not match the SQL text.
    auto txt = [&q](const char* nome, const QString& v) { TextoOuNulo(q, QString::fromLatin1(nome), v); };
    auto inteiro = [&q](const char* nome, int v) { q.ParamByName(QString::fromLatin1(nome)).SetInteger(v); };
    auto opcional = [&q](const char* nome, int v) { InteiroOuNulo(q, QString::fromLatin1(nome), v); };

    inteiro("TPEMIT", m.GetTPEMIT());
    inteiro("MODAL", m.GetMODAL());
    inteiro("TPEMIS", m.GetTPEMIS());
    DataHoraOuNulo(q, QStringLiteral("DHINIVIAGEM"), m.GetDHINIVIAGEM());
    txt("UFINI", m.GetUFINI());
    txt("UFFIM", m.GetUFFIM());
    txt("RNTRC", m.GetRNTRC());
    txt("CIOT", m.GetCIOT());
    // A blank document goes straight to the NULL path; anything else is cleaned again here, so a
    // record that does not come from TMDF also reaches the column without punctuation.
    txt("CIOT_CNPJCPF", m.GetCIOT_CNPJCPF().trimmed().isEmpty() ? QString() : Tools->LimpaDoc(m.GetCIOT_CNPJCPF()));
    txt("VEIC_CINT", m.GetVEIC_CINT());
    txt("VEIC_PLACA", m.GetVEIC_PLACA());
    txt("VEIC_RENAVAM", m.GetVEIC_RENAVAM());
    // A vehicle with no tare or capacity informed is stored with NULL in these columns, so that it
    // does not look like a measured zero.
    opcional("VEIC_TARA", m.GetVEIC_TARA());
    opcional("VEIC_CAP_KG", m.GetVEIC_CAP_KG());
    opcional("VEIC_CAP_M3", m.GetVEIC_CAP_M3());
    inteiro("VEIC_TPROD", m.GetVEIC_TPROD());
    // Written with inteiro because 0 is a value of its own here, the one that novo proposes, and
    // must not turn into NULL.
    inteiro("VEIC_TPCAR", m.GetVEIC_TPCAR());
    txt("VEIC_UF", m.GetVEIC_UF());
    inteiro("CUNID", m.GetCUNID());
    q.ParamByName(QStringLiteral("QCARGA")).SetCurrency(m.GetQCARGA());
    q.ParamByName(QStringLiteral("VCARGA")).SetCurrency(m.GetVCARGA());
    txt("INFADFISCO", m.GetINFADFISCO());
    txt("INFCPL", m.GetINFCPL());
}

// Já existe outro manifesto com a série e o número?
bool ExisteNumero(TQuorDB& db, int serie, int numero, int idIgnorado)
{
    // idIgnorado leaves out the manifest being altered, which would otherwise collide with itself;
    // 0 is passed when there is no row to leave out.
    return DocumentoComum::ExisteNumero(db, QStringLiteral("MDFE"), QStringLiteral("NMDF"), ModeloMDF, serie, numero,
                                        idIgnorado);
}

// Contador sem linha (ou em branco): começa no número em memória. Confirma a
// transação do db: chame antes de gravar qualquer coisa nela.
void GaranteContador(TQuorDB& db)
{
    DocumentoComum::GaranteContador(db, CampoNumero, ModeloMDF, NumeroEmMemoria());
}

// Reserva o próximo número do contador (um número que já existe na série é
// pulado). Lança quando o contador não tem número.
int ReservaNumero(TQuorDB& db, int serie)
{
    // The function passed in is asked about each candidate number. If the counter is at 120 and
    // the series already has a 120, that number is skipped and the next one is tried.
    const int numero =
        DocumentoComum::ReservaNumero(db, CampoNumero, QString::number(serie), [&](int n) { return ExisteNumero(db, serie, n, 0); });
    // Stops before an INSERT with number zero. The exception leaves through the transaction of the
    // caller, so no manifest is written.
    if (numero <= 0) throw EQuor(QStringLiteral("O contador de números do MDF-e (NF_NUMERO_58) não tem um número válido."));
    return numero;
}

// Text of an inclusion. The situation is a fixed 0, so a new row starts as a draft whatever the
// record says, and the key, protocol and issue date have no place here yet. PoeParametros fills
// the header part and Insere the rest; a parameter added here needs its value in one of them.
const char* const SqlInsere[] = {
    "INSERT INTO MDFE",
    "  (ID_USUARIO, MODELO, SERIE, NMDF, CMDF, TPEMIT, MODAL, TPAMB, TPEMIS,",
    "   DHINIVIAGEM, UFINI, UFFIM,",
    "   RNTRC, CIOT, CIOT_CNPJCPF,",
    "   VEIC_CINT, VEIC_PLACA, VEIC_RENAVAM, VEIC_TARA, VEIC_CAP_KG, VEIC_CAP_M3,",
    "   VEIC_TPROD, VEIC_TPCAR, VEIC_UF,",
    "   CUNID, QCARGA, VCARGA, INFADFISCO, INFCPL,",
    "   SITUACAO, DATA_CADASTRO, HORA_CADASTRO)",
    "VALUES",
    "  (:ID_USUARIO, :MODELO, :SERIE, :NMDF, :CMDF, :TPEMIT, :MODAL, :TPAMB, :TPEMIS,",
    "   :DHINIVIAGEM, :UFINI, :UFFIM,",
    "   :RNTRC, :CIOT, :CIOT_CNPJCPF,",
    "   :VEIC_CINT, :VEIC_PLACA, :VEIC_RENAVAM, :VEIC_TARA, :VEIC_CAP_KG, :VEIC_CAP_M3,",
    "   :VEIC_TPROD, :VEIC_TPCAR, :VEIC_UF,",
    "   :CUNID, :QCARGA, :VCARGA, :INFADFISCO, :INFCPL,",
    "   0, :DATA_CADASTRO, :HORA_CADASTRO)",
    "RETURNING(ID)",
};

// The condition on the situation is what protects a manifest that another station began to
// transmit after this one was opened: the row no longer matches, nothing is changed and no ID
// comes back. Altera depends on that RETURNING to know whether it saved. Environment, numeric code
// and key are left out, so an edit does not touch them.
const char* const SqlAltera[] = {
    "UPDATE MDFE SET",
    "  SERIE = :SERIE, NMDF = :NMDF, TPEMIT = :TPEMIT, MODAL = :MODAL, TPEMIS = :TPEMIS,",
    "  DHINIVIAGEM = :DHINIVIAGEM, UFINI = :UFINI, UFFIM = :UFFIM,",
    "  RNTRC = :RNTRC, CIOT = :CIOT, CIOT_CNPJCPF = :CIOT_CNPJCPF,",
    "  VEIC_CINT = :VEIC_CINT, VEIC_PLACA = :VEIC_PLACA, VEIC_RENAVAM = :VEIC_RENAVAM,",
    "  VEIC_TARA = :VEIC_TARA, VEIC_CAP_KG = :VEIC_CAP_KG, VEIC_CAP_M3 = :VEIC_CAP_M3,",
    "  VEIC_TPROD = :VEIC_TPROD, VEIC_TPCAR = :VEIC_TPCAR, VEIC_UF = :VEIC_UF,",
    "  CUNID = :CUNID, QCARGA = :QCARGA, VCARGA = :VCARGA,",
    "  INFADFISCO = :INFADFISCO, INFCPL = :INFCPL",
    " WHERE ID = :ID AND SITUACAO IN (0, 3)",
    "RETURNING ID",
};

// Unlike an inclusion, this text takes the situation, the key, the authorisation data and the XML
// from the record, because the document already exists outside this system. It has no closing
// columns; those are written by gravaConsulta.
const char* const SqlImporta[] = {
    "INSERT INTO MDFE",
    "  (ID_USUARIO, MODELO, SERIE, NMDF, CMDF, CHAVE, TPEMIT, MODAL, TPAMB, TPEMIS,",
    "   DATA_EMISSAO, HORA_EMISSAO, DHINIVIAGEM, UFINI, UFFIM,",
    "   RNTRC, CIOT, CIOT_CNPJCPF,",
    "   VEIC_CINT, VEIC_PLACA, VEIC_RENAVAM, VEIC_TARA, VEIC_CAP_KG, VEIC_CAP_M3,",
    "   VEIC_TPROD, VEIC_TPCAR, VEIC_UF,",
    "   CUNID, QCARGA, VCARGA, INFADFISCO, INFCPL,",
    "   SITUACAO, CSTAT, XMOTIVO, NPROT, DATA_AUTORIZACAO, XML, XML_CANCELADO,",
    "   DATA_CADASTRO, HORA_CADASTRO)",
    "VALUES",
    "  (:ID_USUARIO, :MODELO, :SERIE, :NMDF, :CMDF, :CHAVE, :TPEMIT, :MODAL, :TPAMB, :TPEMIS,",
    "   :DATA_EMISSAO, :HORA_EMISSAO, :DHINIVIAGEM, :UFINI, :UFFIM,",
    "   :RNTRC, :CIOT, :CIOT_CNPJCPF,",
    "   :VEIC_CINT, :VEIC_PLACA, :VEIC_RENAVAM, :VEIC_TARA, :VEIC_CAP_KG, :VEIC_CAP_M3,",
    "   :VEIC_TPROD, :VEIC_TPCAR, :VEIC_UF,",
    "   :CUNID, :QCARGA, :VCARGA, :INFADFISCO, :INFCPL,",
    "   :SITUACAO, :CSTAT, :XMOTIVO, :NPROT, :DATA_AUTORIZACAO, :XML, :XML_CANCELADO,",
    "   :DATA_CADASTRO, :HORA_CADASTRO)",
    "RETURNING(ID)",
};

// Beginning of the list query; it ends in a comma on purpose, because LinhasDaLista continues it
// with the STATUS column. The date falls back to the registration date while there is no issue
// date, and a missing state shows as a question mark, as in "SP > ?". The inner SELECT counts the
// documents of all unloading places of the manifest.
const char* const SqlLista[] = {
    "SELECT M.ID, M.MODELO, M.SERIE, M.NMDF, M.CHAVE, M.NPROT,",
    "       COALESCE(M.DATA_EMISSAO, M.DATA_CADASTRO) AS DATA,",
    "       M.SITUACAO, M.CSTAT, M.XMOTIVO, M.DHINIVIAGEM, M.DATA_ENCERRAMENTO,",
    "       COALESCE(M.VCARGA, 0) AS VCARGA,",
    "       M.VEIC_PLACA,",
    "       TRIM(COALESCE(M.UFINI, '?')) || ' > ' || TRIM(COALESCE(M.UFFIM, '?')) AS ROTA,",
    "       (SELECT COUNT(D.ID) FROM MDFE_DESC_DOC D",
    "          INNER JOIN MDFE_DESCARGA DS ON DS.ID = D.ID_DESCARGA",
    "        WHERE DS.ID_MDFE = M.ID) AS QTDDOC,",
};

// A lista inteira: as colunas, o STATUS e o período.
QStringList LinhasDaLista()
{
    QStringList linhas;
    for (const char* l : SqlLista) linhas << QString::fromUtf8(l);
    QStringList textos;
    // The texts are added in order from 0 to 7, so the position in the list equals the number of
    // the situation. Leaving one out would shift the labels after it.
    for (int s = smRascunho; s <= smOutroConteudo; ++s) textos << SituacaoLista(s);
    const QStringList datas = {QStringLiteral("DATA_EMISSAO"), QStringLiteral("DATA_CADASTRO")};
    // The period condition and the order receive the same pair of dates that the SELECT combines
    // in its DATA column, so that filter, order and displayed date agree. Change the pair in all
    // three places together.
    linhas << DocumentoComum::ColunaStatus(QStringLiteral("M"), textos,
                                           DocumentoComum::StatusAguardandoConfirmacao(QStringLiteral("M"),
                                                                                        QStringLiteral("58")),
                                           QStringLiteral("2, 4, 6"))
           << QStringLiteral("FROM MDFE M")
           << QStringLiteral("WHERE M.MODELO = 58") << DocumentoComum::CondicaoPeriodo(QStringLiteral("M"), datas)
           << DocumentoComum::OrdemPeriodo(QStringLiteral("M"), datas);
    return linhas;
}

// Holds the mode and the record between the chained calls and salvar; the other methods work on
// their parameters and open their own connection object. Two savings that overlap should therefore
// not share one instance.
class TMDFModel final : public IMDFModel {
public:
    // Leaves every role of the configuration to the global Config; this is the constructor used by
    // NovoMDFModel.
    TMDFModel() = default;
    // Um teste passa o seu falso de cada papel; o que vier vazio é o Config global.
    TMDFModel(std::shared_ptr<IConfigSessao> sessao, std::shared_ptr<IConfigEmpresa> empresa,
              std::shared_ptr<IConfigFiscal> fiscal, std::shared_ptr<IConfigNumeracao> numeracao)
        : Config(std::move(sessao), std::move(empresa), std::move(fiscal), std::move(numeracao))
    {
    }

    int contaPendentes() override;
    int contaNaoEncerrados(int dias) override;
    void get(QStandardItemModel& dados, const QDate& dataInicial, const QDate& dataFinal) override;
    IMDFModel& Modo(int modo) override
    {
        FModo = modo;
        return *this;
    }
    IMDFModel& MDF(std::shared_ptr<IMDF> mdf) override
    {
        // Keeps the pointer and not a copy. What the caller changes before salvar is what gets
        // saved, and the number reserved by an inclusion appears in the caller's object.
        FMDF = std::move(mdf);
        return *this;
    }
    bool salvar(int& id) override;
    bool salvar() override
    {
        // For callers that do not need the ID. The result is the same as that of the other form.
        int id = 0;
        return salvar(id);
    }
    std::shared_ptr<IMDF> find(int id) override;
    bool exclui(int id) override;
    std::shared_ptr<IMDF> novo() override;
    bool marcaTransmitindo(int id, const QDateTime& emissao) override;
    bool gravaRetorno(int id, const TRetornoMDF& retorno) override;
    bool gravaConsulta(int id, const TRetornoMDF& retorno) override;
    int idPorChave(const QString& chave) override;
    bool importa(const std::shared_ptr<IMDF>& mdf, int& id) override { return Importa(mdf, id, 0); }
    bool substituiOutroConteudo(const std::shared_ptr<IMDF>& mdf, int id) override
    {
        // Success also requires that the row came back with the ID it had, since child rows and
        // open screens refer to the manifest by it.
        int novo = 0;
        return Importa(mdf, novo, id) && novo == id;
    }
    // substituida: o MDF-e com outro conteúdo que o cabeçalho substitui (0: novo).
    bool Importa(const std::shared_ptr<IMDF>& mdf, int& id, int substituida);
    bool clona(int idAntigo, int& idNovo) override;

private:
    // Partes da gravação (na transação do db; lançam no erro do banco).
    int Insere(TQuorDB& db, int& numero);
    // false quando nada foi gravado (já avisado).
    bool Altera(TQuorDB& db);
    bool RodaCondicional(TQuorDB& db, const QString& metodo, int linha, const QString& frase);

    // Zero is neither inclusion nor alteration. It is handed to ConfereGravacao like any other
    // mode, so call Modo before salvar. The value stays for the next saving with the same
    // instance.
    int FModo = 0;
    std::shared_ptr<IMDF> FMDF;
    // Configurações que a classe lê (usuário e terminal, dados da empresa,
    // emissão e numeração fiscal); encobre o Config global.
    TConfigPapeis<IConfigSessao, IConfigEmpresa, IConfigFiscal, IConfigNumeracao> Config;
};

// ---------------------------------------------------------------------------
// Contagens e lista

int TMDFModel::contaPendentes()
{
    TQuorDB db;
    // Pending means draft (0), being transmitted (1) or rejected (3): the manifests that have no
    // final answer yet. Database errors go on to the caller, as there is no handling here.
    db.Query.SetSQL(QStringLiteral("SELECT COUNT(ID) T FROM MDFE WHERE MODELO = 58 AND SITUACAO IN (0, 1, 3)"));
    db.Query.Open();
    return db.Query.FieldByName(QStringLiteral("T")).AsInteger();
}

// Counts authorised manifests that have not been closed for at least the given number of days. The
// reference date is the authorisation, then the issue, then the registration, whichever is filled
// in first.
int TMDFModel::contaNaoEncerrados(int dias)
{
    // "Hoje" é o dia no estado da empresa, qualquer que seja o fuso da máquina.
    const QDate hoje = DataHoraNaUF(Config->GetUF(), QDateTime::currentDateTimeUtc()).date();
    // The comparison uses "before the limit", hence the extra day. On 30 January with 25 days the
    // limit is 6 January at 00:00, so an authorisation of 5 January at 23:50 counts and one of 6
    // January does not. With 0 or a negative number the limit is tomorrow and today's manifests
    // count too.
    const QDate limite = hoje.addDays(1 - std::max(0, dias));
    TQuorDB db;
    TQuorQuery& q = db.Query;
    q.ClearSQL();
    q.AddSQL(QStringLiteral("SELECT COUNT(ID) T FROM MDFE"));
    q.AddSQL(QStringLiteral("WHERE MODELO = 58 AND SITUACAO = 2"));
    // DATA_AUTORIZACAO é TIMESTAMP e as outras duas DATE: cada uma vira
    // TIMESTAMP, e o limite é 00:00 do dia (sem os CAST o Firebird juntaria
    // os três como texto).
    q.AddSQL(QStringLiteral("  AND COALESCE(DATA_AUTORIZACAO, CAST(DATA_EMISSAO AS TIMESTAMP),"));
    q.AddSQL(QStringLiteral("               CAST(DATA_CADASTRO AS TIMESTAMP)) < :LIMITE"));
    // The parameter is a full timestamp to match the type of the COALESCE above it.
    q.ParamByName(QStringLiteral("LIMITE")).SetDateTime(QDateTime(limite, QTime(0, 0)));
    q.Open();
    return q.FieldByName(QStringLiteral("T")).AsInteger();
}

void TMDFModel::get(QStandardItemModel& dados, const QDate& dataInicial, const QDate& dataFinal)
{
    TQuorDB db;
    try {
        TQuorQuery& q = db.Query;
        // The names DTINI and DTFIM set below come from the period condition that DocumentoComum
        // adds to these lines; both must be given before the query is opened.
        PoeSQL(q, LinhasDaLista());
        q.ParamByName(QStringLiteral("DTINI")).SetDate(dataInicial);
        q.ParamByName(QStringLiteral("DTFIM")).SetDate(dataFinal);
        q.Open();
        // The rows are copied to the screen model, so the list does not depend on the query, which
        // ends with this method.
        ListaCadastro::CopiaParaDados(q, dados);
    } catch (const std::exception& e) {
        Falha(db, ClasseMDFModel, QStringLiteral("get"), __LINE__, QStringLiteral("Erro ao listar os MDF-e!"), e);
    }
}

// ---------------------------------------------------------------------------
// Gravação e numeração

int TMDFModel::Insere(TQuorDB& db, int& numero)
{
    const IMDF& m = *FMDF;
    // Stays outside the repeated block because it confirms a transaction by itself: inside, it
    // would end the one that must join number and manifest.
    GaranteContador(db);
    // Outra estação está reservando agora: espera um pouco e tenta de novo.
    return DocumentoComum::RepeteNoConflito([&] {
        // The transaction belongs to the attempt, so a repetition starts again with a fresh one
        // and reserves the number anew.
        TTransacao transacao(db);
        // Reserving and inserting share one transaction: if the INSERT fails, the counter does not
        // keep the advance and no gap is left. The result goes to the caller's variable, which
        // ends with the number of the attempt that worked.
        numero = ReservaNumero(db, m.GetSERIE());
        TQuorQuery& q = db.Query;
        PoeSQL(q, SqlInsere);
        // Must come after PoeSQL, because the parameters exist only once the text is set.
        PoeParametros(q, m);
        NFComum::PoeAgoraNaUF(q, QStringLiteral("DATA_CADASTRO"), QStringLiteral("HORA_CADASTRO"));
        q.ParamByName(QStringLiteral("ID_USUARIO")).SetInteger(Config->GetUsuarioID());
        q.ParamByName(QStringLiteral("MODELO")).SetInteger(ModeloMDF);
        q.ParamByName(QStringLiteral("SERIE")).SetInteger(m.GetSERIE());
        q.ParamByName(QStringLiteral("NMDF")).SetInteger(numero);
        // O código numérico da chave, sorteado uma vez por MDF-e.
        q.ParamByName(QStringLiteral("CMDF")).SetInteger(GeraCodigoNumericoAleatorio(numero));
        // The environment is fixed at the moment of inclusion. Changing the configuration later
        // does not alter a draft already saved.
        q.ParamByName(QStringLiteral("TPAMB")).SetInteger(Config->GetNFAmbienteProducao() ? 1 : 2);
        q.Open();
        // Read the ID before closing the query, since the returned row goes away with it.
        const int id = q.Fields(0).AsInteger();
        q.Close();
        transacao.Confirma();
        return id;
    });
}

// Saves an edit only if the row is still a draft or rejected, and explains to the user why when it
// is not. Situation and number are checked in the same transaction as the UPDATE.
bool TMDFModel::Altera(TQuorDB& db)
{
    const IMDF& m = *FMDF;
    TQuorQuery& q = db.Query;
    // Os avisos saem depois de desfazer: a estação não segura o manifesto com
    // o diálogo aberto.
    TTransacao transacao(db);
    q.SetSQL(QStringLiteral("SELECT NMDF, SERIE FROM MDFE WHERE ID = :ID"));
    q.ParamByName(QStringLiteral("ID")).SetInteger(m.GetID());
    q.Open();
    // A row that was deleted gives 0 for number and series. This is not reported yet; the UPDATE
    // below will match nothing and lead to the proper message.
    const int numeroGravado = q.Eof() ? 0 : q.FieldByName(QStringLiteral("NMDF")).AsInteger();
    const int serieGravada = q.Eof() ? 0 : q.FieldByName(QStringLiteral("SERIE")).AsInteger();
    q.Close();

    const int serie = m.GetSERIE();
    // A record without a number keeps the stored one: with 0 in the record and 120 in the row, 120
    // is written again. A number typed by the user replaces it, and this path does not move the
    // counter.
    const int numero = m.GetNMDF() > 0 ? m.GetNMDF() : numeroGravado;
    // The search for a duplicate runs only when series or number changed, and it ignores this
    // manifest's own ID. Changing only the series also counts, because the same number may be
    // taken there.
    if ((serie != serieGravada || numero != numeroGravado) && ExisteNumero(db, serie, numero, m.GetID())) {
        transacao.Desfaz();
        AvisoMDF(QStringLiteral("salvar"), __LINE__,
              QStringLiteral("Já existe MDF-e série %1, número %2 — escolha outra série ou outro número.")
                  .arg(serie)
                  .arg(numero));
        return false;
    }

    PoeSQL(q, SqlAltera);
    PoeParametros(q, m);
    q.ParamByName(QStringLiteral("SERIE")).SetInteger(serie);
    q.ParamByName(QStringLiteral("NMDF")).SetInteger(numero);
    q.ParamByName(QStringLiteral("ID")).SetInteger(m.GetID());
    q.Open();
    // No row means that the situation or the ID did not match. This is the only sign of it, as the
    // command itself gives no error.
    const bool gravou = !q.Eof() && !q.Fields(0).IsNull();
    q.Close();
    if (gravou) {
        transacao.Confirma();
        return true;
    }
    // Outra estação começou a transmitir (ou apagou) o manifesto: nada foi
    // gravado, e o usuário fica sabendo em vez de perder a edição calado.
    const int situacao = DocumentoComum::SituacaoNaConsulta(q, QStringLiteral("MDFE"), m.GetID());
    transacao.Desfaz();
    if (situacao < 0)
        AvisoMDF(QStringLiteral("salvar"), __LINE__, QStringLiteral("O MDF-e deste registro não existe mais!"));
    else
        LiberaEdicaoMDFe(situacao);
    return false;
}

// Checks the record, then includes or alters according to the mode. The ID is zeroed first, so
// after a false the caller does not hold the ID of an earlier saving.
bool TMDFModel::salvar(int& id)
{
    id = 0;
    if (!FMDF) {
        AvisoMDF(QStringLiteral("salvar"), __LINE__, QStringLiteral("O MDF-e não foi informado para salvar!"));
        return false;
    }
    // This model serves only the table rows of model 58; the queries filter by it, so a row with
    // another model would not appear in the list.
    if (FMDF->GetMODELO() != ModeloMDF) {
        AvisoMDF(QStringLiteral("salvar"), __LINE__, QStringLiteral("Modelo do MDF-e inválido (use 58)!"));
        return false;
    }
    // The shared check receives mode, ID and number together with the result of the series test.
    // Series 0 and 999 are accepted, 1000 is not.
    if (!DocumentoComum::ConfereGravacao(ClasseMDFModel, {QStringLiteral("MDF-e"), QStringLiteral("o")}, FModo,
                                         FMDF->GetID(), FMDF->GetSERIE() >= 0 && FMDF->GetSERIE() <= 999,
                                         FMDF->GetNMDF()))
        return false;

    TQuorDB db;
    int novoID = 0;
    int numero = 0;
    try {
        if (FModo == 1) {
            novoID = Insere(db, numero);
        } else {
            // Altera has already told the user the reason, so there is no second message here.
            if (!Altera(db)) return false;
            novoID = FMDF->GetID();
        }
    } catch (const std::exception& e) {
        Falha(db, ClasseMDFModel, QStringLiteral("salvar"), __LINE__, QStringLiteral("Erro ao salvar o MDF-e!"), e);
    }
    if (FModo == 1) {
        // A reserva já deixou o contador do banco em numero + 1, na mesma
        // transação do manifesto: só a memória acompanha (gravar o número de
        // novo poderia desfazer a reserva que outra estação fez agora).
        FMDF->SetNMDF(numero);
        NFComum::LembraContadorNF(ModeloMDF, numero + 1);
    }
    // Set only at the end, after the database work and the update of the memory.
    id = novoID;
    return true;
}

// ---------------------------------------------------------------------------
// Carga, exclusão e preparo

std::shared_ptr<IMDF> TMDFModel::find(int id)
{
    // Starts from a record with default values, so the result is not null. An ID below 1 and a row
    // that no longer exists both return it with ID 0, and the caller must test that before using
    // the rest.
    std::shared_ptr<IMDF> m = NovoMDF();
    if (id < 1) return m;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    // Brings the large XML columns as well, so this is meant for opening one manifest and not for
    // filling a list.
    q.SetSQL(QStringLiteral("SELECT * FROM MDFE WHERE ID = :ID"));
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
    q.Open();
    if (q.Eof()) return m;
    // Short readers by column name, one for each type; they refer to q and are only valid while it
    // stands on the row.
    auto i = [&q](const char* c) { return q.FieldByName(QString::fromLatin1(c)).AsInteger(); };
    // Narrows to 16 bits for the properties declared as int16_t. The columns read this way hold
    // small codes, the series and the capacity in cubic metres.
    auto s = [&q](const char* c) { return int16_t(q.FieldByName(QString::fromLatin1(c)).AsInteger()); };
    auto t = [&q](const char* c) { return q.FieldByName(QString::fromLatin1(c)).AsString(); };
    auto v = [&q](const char* c) { return q.FieldByName(QString::fromLatin1(c)).AsCurrency(); };
    auto d = [&q](const char* c) { return q.FieldByName(QString::fromLatin1(c)).AsDate(); };
    auto h = [&q](const char* c) { return q.FieldByName(QString::fromLatin1(c)).AsTime(); };
    auto dh = [&q](const char* c) { return q.FieldByName(QString::fromLatin1(c)).AsDateTime(); };
    m->SetID(i("ID"));
    m->SetVERSAO(i("VERSAO"));
    m->SetMODELO(s("MODELO"));
    m->SetSERIE(s("SERIE"));
    m->SetNMDF(i("NMDF"));
    m->SetCMDF(i("CMDF"));
    // Loading uses the same setters as the screens, so the texts are normalised again on the way
    // in.
    m->SetCHAVE(t("CHAVE"));
    m->SetTPEMIT(s("TPEMIT"));
    m->SetMODAL(s("MODAL"));
    m->SetTPAMB(s("TPAMB"));
    m->SetTPEMIS(s("TPEMIS"));
    m->SetDATA_EMISSAO(d("DATA_EMISSAO"));
    m->SetHORA_EMISSAO(h("HORA_EMISSAO"));
    m->SetDHINIVIAGEM(dh("DHINIVIAGEM"));
    m->SetUFINI(t("UFINI"));
    m->SetUFFIM(t("UFFIM"));
    m->SetRNTRC(t("RNTRC"));
    m->SetCIOT(t("CIOT"));
    m->SetCIOT_CNPJCPF(t("CIOT_CNPJCPF"));
    m->SetVEIC_CINT(t("VEIC_CINT"));
    m->SetVEIC_PLACA(t("VEIC_PLACA"));
    m->SetVEIC_RENAVAM(t("VEIC_RENAVAM"));
    m->SetVEIC_TARA(i("VEIC_TARA"));
    m->SetVEIC_CAP_KG(i("VEIC_CAP_KG"));
    m->SetVEIC_CAP_M3(s("VEIC_CAP_M3"));
    m->SetVEIC_TPROD(s("VEIC_TPROD"));
    m->SetVEIC_TPCAR(s("VEIC_TPCAR"));
    m->SetVEIC_UF(t("VEIC_UF"));
    m->SetCUNID(s("CUNID"));
    m->SetQCARGA(v("QCARGA"));
    m->SetVCARGA(v("VCARGA"));
    m->SetINFADFISCO(t("INFADFISCO"));
    m->SetINFCPL(t("INFCPL"));
    m->SetSITUACAO(s("SITUACAO"));
    m->SetCSTAT(i("CSTAT"));
    m->SetNPROT(t("NPROT"));
    m->SetXMOTIVO(t("XMOTIVO"));
    m->SetDATA_AUTORIZACAO(dh("DATA_AUTORIZACAO"));
    m->SetXML(t("XML"));
    m->SetXML_CANCELADO(t("XML_CANCELADO"));
    m->SetDATA_ENCERRAMENTO(dh("DATA_ENCERRAMENTO"));
    m->SetENC_CMUN(i("ENC_CMUN"));
    m->SetENC_UF(t("ENC_UF"));
    m->SetXML_ENCERRADO(t("XML_ENCERRADO"));
    m->SetDATA_CADASTRO(d("DATA_CADASTRO"));
    m->SetHORA_CADASTRO(h("HORA_CADASTRO"));
    return m;
}

// Deletes only a draft. A rejected manifest can be edited but not deleted here, since it has
// already been sent once and its number belongs to that attempt.
bool TMDFModel::exclui(int id)
{
    if (id < 1) {
        AvisoMDF(QStringLiteral("exclui"), __LINE__, QStringLiteral("MDF-e sem ID para excluir!"));
        return false;
    }
    TQuorDB db;
    // The situation is part of the DELETE itself, so a manifest that starts to be transmitted at
    // this moment is not removed. The returned ID shows whether a row was deleted.
    PoeSQL(db.Query,
           {QStringLiteral("DELETE FROM MDFE WHERE ID = :ID AND SITUACAO = 0"), QStringLiteral("RETURNING ID")});
    db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
    return RodaCondicional(db, QStringLiteral("exclui"), __LINE__, QStringLiteral("Erro ao excluir o MDF-e!"));
}

// Prepares a record for a new manifest from the configuration without touching the database.
// Nothing is reserved by this call.
std::shared_ptr<IMDF> TMDFModel::novo()
{
    std::shared_ptr<IMDF> m = NovoMDF();
    m->SetMODELO(ModeloMDF);
    m->SetTPEMIT(2);
    m->SetMODAL(1);
    m->SetTPEMIS(1);
    m->SetTPAMB(Config->GetNFAmbienteProducao() ? 1 : 2);
    m->SetUFINI(Config->GetUF());
    m->SetVEIC_TPROD(1);
    m->SetVEIC_TPCAR(0);
    m->SetCUNID(1);
    m->SetRNTRC(Config->GetNFRNTRC());
    m->SetSERIE(int16_t(Config->GetNFSerie58()));
    // Only a proposal for the screen, taken from the memory of the configuration. Insere reserves
    // the real number when the manifest is saved, so two stations may show the same number here
    // without a collision.
    m->SetNMDF(Config->GetNFNumero58());
    return m;
}

// ---------------------------------------------------------------------------
// Mudanças de situação

// Roda o comando condicional já montado em db.Query; true quando devolveu o ID.
bool TMDFModel::RodaCondicional(TQuorDB& db, const QString& metodo, int linha, const QString& frase)
{
    // The command and its parameters must already be in db.Query. False means that no row met the
    // condition, which the callers pass on as their own result.
    return DocumentoComum::RodaCondicional(db, ClasseMDFModel, metodo, linha, frase);
}

// Marks the manifest before it is sent, with the issue moment given by the caller. Do not go on
// with the transmission after a false, because the row was not taken for it.
bool TMDFModel::marcaTransmitindo(int id, const QDateTime& emissao)
{
    if (id < 1) {
        AvisoMDF(QStringLiteral("marcaTransmitindo"), __LINE__, QStringLiteral("MDF-e sem ID para transmitir!"));
        return false;
    }
    TQuorDB db;
    // The shared routine builds the command for this table; running it is a separate step, so the
    // parameters are complete before the database is touched.
    DocumentoComum::MontaMarca(db.Query, QStringLiteral("MDFE"), id, emissao, QString(), QString());
    return DocumentoComum::RodaMarca(db, ClasseMDFModel, QStringLiteral("Erro ao marcar o MDF-e como transmitindo!"));
}

// Stores the answer to a transmission. A transmission can end as authorised (2), rejected (3) or
// denied (5); cancelled and closed come from a consultation and are refused here.
bool TMDFModel::gravaRetorno(int id, const TRetornoMDF& retorno)
{
    if (id < 1) {
        AvisoMDF(QStringLiteral("gravaRetorno"), __LINE__, QStringLiteral("MDF-e sem ID para gravar o retorno!"));
        return false;
    }
    // An answer object left at its starting values has situation 3, so a transmission that stopped
    // halfway is stored as a rejection and the manifest can be edited again.
    const int situacao = retorno.Situacao;
    if (situacao != smAutorizado && situacao != smRejeitado && situacao != smDenegado) {
        AvisoMDF(QStringLiteral("gravaRetorno"), __LINE__,
              QStringLiteral("Situação inválida no retorno da SEFAZ (esperado 2, 3 ou 5)!"));
        return false;
    }
    TQuorDB db;
    DocumentoComum::MontaRetorno(db.Query, QStringLiteral("MDFE"), id, DocumentoComum::RespostaDe(retorno));
    return RodaCondicional(db, QStringLiteral("gravaRetorno"), __LINE__,
                           QStringLiteral("Erro ao gravar o retorno da SEFAZ no MDF-e!"));
}

// Stores what a consultation found, including the result of a cancellation or a closing. It
// accepts the situations from 2 to 7; a 0, which means "do not save", is refused, so callers must
// leave it out.
bool TMDFModel::gravaConsulta(int id, const TRetornoMDF& retorno)
{
    if (id < 1) {
        AvisoMDF(QStringLiteral("gravaConsulta"), __LINE__, QStringLiteral("MDF-e sem ID para gravar a consulta!"));
        return false;
    }
    const int situacao = retorno.Situacao;
    if (situacao < smAutorizado || situacao > smOutroConteudo) {
        AvisoMDF(QStringLiteral("gravaConsulta"), __LINE__,
              QStringLiteral("Situação inválida no retorno da consulta (esperado 2, 3, 4, 5, 6 ou 7)!"));
        return false;
    }
    // Encerramento aceito: as colunas dele, as que vieram.
    const bool enc = retorno.Encerrado;
    // Each closing column is written only if its value came with the answer. A consultation
    // without the closing XML, for example, leaves the stored one as it is instead of erasing it.
    const bool comDataEnc = enc && retorno.DataEncerramento.isValid();
    const bool comCMun = enc && retorno.EncCMun > 0;
    const bool comUF = enc && !retorno.EncUF.trimmed().isEmpty();
    const bool comXMLEnc = enc && !retorno.XMLEncerrado.trimmed().isEmpty();
    // These pieces go into the SET part after the shared columns, which is why they start with a
    // comma.
    QStringList extras;
    if (comDataEnc) extras << QStringLiteral(", DATA_ENCERRAMENTO = :DATA_ENCERRAMENTO");
    if (comCMun) extras << QStringLiteral(", ENC_CMUN = :ENC_CMUN");
    if (comUF) extras << QStringLiteral(", ENC_UF = :ENC_UF");
    if (comXMLEnc) extras << QStringLiteral(", XML_ENCERRADO = :XML_ENCERRADO");

    // Um manifesto autorizado, cancelado, denegado ou encerrado nunca volta a
    // ser editável (e o XML assinado e enviado nunca seria trocado por outro).
    TQuorDB db;
    TQuorQuery& q = db.Query;
    // The list of situations leaves out 0: a draft was not sent, so a consultation has nothing to
    // say about it and the row is not changed.
    DocumentoComum::MontaConsulta(q, QStringLiteral("MDFE"), id, DocumentoComum::RespostaDe(retorno),
                                  QStringLiteral("(1, 2, 3, 4, 5, 6, 7)"), extras);
    // The same four conditions are used again here, because a parameter exists only if its piece
    // was added above. Text and value have to be changed together.
    if (comDataEnc) q.ParamByName(QStringLiteral("DATA_ENCERRAMENTO")).SetDateTime(retorno.DataEncerramento);
    if (comCMun) q.ParamByName(QStringLiteral("ENC_CMUN")).SetInteger(retorno.EncCMun);
    // The state does not pass through the setter of a record, so it is cleaned and cut to two
    // characters here, as TMDF would do.
    if (comUF) q.ParamByName(QStringLiteral("ENC_UF")).SetString(Tools->LimpaTexto(retorno.EncUF, true, 2));
    if (comXMLEnc) q.ParamByName(QStringLiteral("XML_ENCERRADO")).SetString(retorno.XMLEncerrado);
    return RodaCondicional(db, QStringLiteral("gravaConsulta"), __LINE__,
                           QStringLiteral("Erro ao gravar a consulta do MDF-e!"));
}

int TMDFModel::idPorChave(const QString& chave)
{
    // The search and its error message are shared; this only supplies the table. The caller uses
    // the result to find out whether a document is already registered.
    return DocumentoComum::IdPorChave(QStringLiteral("MDFE"), chave, ClasseMDFModel,
                                      QStringLiteral("Erro ao procurar o MDF-e pela chave!"));
}

// ---------------------------------------------------------------------------
// Importação de um cabeçalho pronto

bool TMDFModel::Importa(const std::shared_ptr<IMDF>& registro, int& id, int substituida)
{
    id = 0;
    // Remembers whether a record came at all. The arguments of the check below use it to avoid
    // reading through a null pointer, so the check itself can report the absence.
    const bool veio = registro != nullptr;
    if (!DocumentoComum::ConfereImportacao(ClasseMDFModel, {QStringLiteral("MDF-e"), QStringLiteral("o")}, veio,
                                           veio && registro->GetMODELO() == ModeloMDF, QStringLiteral("58"),
                                           veio ? registro->GetCHAVE() : QString(), true,
                                           veio ? registro->GetSITUACAO() : 0))
        return false;
    const IMDF& m = *registro;
    // The cleaned key is used for the duplicate search, for the numeric code and for the column,
    // so the three always speak of the same text.
    const QString chave = Tools->LimpaDoc(m.GetCHAVE());

    const int serie = m.GetSERIE();
    const int numero = m.GetNMDF();
    // Filled in by the attempt that succeeds and read after the transaction, when the memory of
    // the configuration is updated.
    bool avancou = false;
    int proximo = 0;
    TQuorDB db;
    try {
        // Outra estação está com o contador preso: tenta de novo do início.
        id = DocumentoComum::RepeteNoConflito([&]() -> int {
            TTransacao transacao(db);
            TQuorQuery& q = db.Query;
            // O MDF-e com outro conteúdo sai (com os filhos) e volta com o
            // mesmo ID e o conteúdo autorizado; as versões enviadas daqui sem
            // desfecho não são a autorizada.
            QList<int> eventos;
            if (substituida > 0) {
                eventos = DocumentoComum::TiraOutroConteudo(q, QStringLiteral("MDFE"), substituida);
                DocumentoComum::RecusaVersoesAbertas(q, ModeloMDF, substituida);
            }
            // Two different collisions, each with its own message: the same access key, or the
            // same series and number under another key. Either one ends the attempt with 0, which
            // becomes false further down.
            if (DocumentoComum::JaCadastrado(
                    transacao, QStringLiteral("MDFE"), QStringLiteral("NMDF"), chave, ModeloMDF, serie, numero, ClasseMDFModel,
                    QStringLiteral("Este MDF-e já está cadastrado (mesma chave de acesso)!"),
                    QStringLiteral("Já existe MDF-e série %1, número %2 neste sistema — apague o rascunho que está "
                                   "com esse número antes de importar.")
                        .arg(serie)
                        .arg(numero)))
                return 0;

            // O contador precisa existir antes (a criação confirma por si); o
            // resto — cabeçalho e avanço dos contadores — é uma transação só.
            GaranteContador(db);

            PoeSQL(q, SqlImporta);
            if (substituida > 0) {
                // The normal text lets the database choose the ID. For a replacement the ID column
                // is added to it, so that the row returns under the old ID.
                DocumentoComum::IncluiComID(q);
                q.ParamByName(QStringLiteral("ID")).SetInteger(substituida);
            }
            PoeParametros(q, m);
            NFComum::PoeAgoraNaUF(q, QStringLiteral("DATA_CADASTRO"), QStringLiteral("HORA_CADASTRO"));
            q.ParamByName(QStringLiteral("ID_USUARIO")).SetInteger(Config->GetUsuarioID());
            q.ParamByName(QStringLiteral("MODELO")).SetInteger(ModeloMDF);
            q.ParamByName(QStringLiteral("SERIE")).SetInteger(serie);
            q.ParamByName(QStringLiteral("NMDF")).SetInteger(numero);
            // The access key has 44 positions, and the eight from index 35 are the numeric code,
            // just before the check digit. A key that ends in 1123456780 has emission type 1, code
            // 12345678 and check digit 0.
            q.ParamByName(QStringLiteral("CMDF")).SetInteger(chave.mid(35, 8).toInt());
            q.ParamByName(QStringLiteral("CHAVE")).SetString(chave);
            // The environment comes from the imported document, not from the configuration, since
            // the document may have been issued in the other one.
            q.ParamByName(QStringLiteral("TPAMB")).SetInteger(m.GetTPAMB());
            q.ParamByName(QStringLiteral("DATA_EMISSAO")).SetDate(m.GetDATA_EMISSAO());
            q.ParamByName(QStringLiteral("HORA_EMISSAO")).SetTime(m.GetHORA_EMISSAO());
            q.ParamByName(QStringLiteral("SITUACAO")).SetInteger(m.GetSITUACAO());
            q.ParamByName(QStringLiteral("CSTAT")).SetInteger(m.GetCSTAT());
            PoeMotivo(q, m.GetXMOTIVO());
            PoeProtocolo(q, m.GetNPROT());
            DataHoraOuNulo(q, QStringLiteral("DATA_AUTORIZACAO"), m.GetDATA_AUTORIZACAO());
            TextoOuNulo(q, QStringLiteral("XML"), m.GetXML());
            TextoOuNulo(q, QStringLiteral("XML_CANCELADO"), m.GetXML_CANCELADO());
            q.Open();
            // A missing row and a NULL both become 0, and the next line turns that into an
            // exception so that the import is not confirmed.
            const int novo = q.Eof() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger();
            q.Close();
            if (novo <= 0) throw EQuor(QStringLiteral("O banco não devolveu o ID do MDF-e importado."));
            // Comes after the INSERT because the events need the ID of a row that exists. In a
            // normal import the list is empty.
            DocumentoComum::DevolveEventos(q, QStringLiteral("MDFE"), novo, eventos);

            // Part of the same transaction as the header: the counters move past the imported
            // number only if the manifest is really saved.
            avancou = DocumentoComum::AvancaContadores(db, CampoSerie, CampoNumero, serie, numero, proximo);
            transacao.Confirma();
            return novo;
        });
    } catch (const std::exception& e) {
        // An error discards any ID that was assigned before, so the caller does not receive one
        // together with a failure.
        id = 0;
        Falha(db, ClasseMDFModel, QStringLiteral("importa"), __LINE__,
              QStringLiteral("Erro ao importar o cabeçalho do MDF-e!"), e);
    }
    // Reached with 0 when the document was already registered; the user has been told by then.
    if (id <= 0) return false;

    // O manifesto está gravado: a memória do Config segue o banco (uma falha
    // aqui só vai para o log).
    if (avancou && Config) {
        try {
            // Done only after the transaction is confirmed and only if the counters moved.
            // Otherwise the memory would run ahead of the database.
            Config->SetNFSerie58(serie);
            Config->LembraNFNumero(ModeloMDF, proximo);
        } catch (...) {
            db.GravaLog(ClasseMDFModel + QStringLiteral(".importa"), TextoDaExcecao(std::current_exception()));
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Clonagem: as colunas vêm do catálogo do banco, então uma coluna nova nas
// tabelas do manifesto é copiada sem mexer aqui. Os nomes de tabela e coluna
// que entram no texto do SQL são só as constantes desta unidade.

// Colunas copiáveis da tabela, lidas com db.Query.
QString ListaColunas(TQuorDB& db, const QString& tabela, const QString& deixaFora)
{
    // deixaFora names the columns that must not be copied, separated by commas without spaces, as
    // the calls in clona do.
    return DocumentoComum::ColunasCopiaveis(db.Query, tabela, deixaFora);
}

// Copia todas as linhas do pai antigo para o pai novo, na ordem dos IDs (a
// ordem do percurso é a dos IDs); e uma linha só, com o ID da nova.
using DocumentoComum::CopiaFilhos;
using DocumentoComum::CopiaLinha;


// IDs das linhas do pai antigo (lidos antes das cópias).
QList<int> IDs(TQuorDB& db, const QString& sql, int antigo)
{
    TQuorQuery& q = db.Query;
    q.SetSQL(sql);
    q.ParamByName(QStringLiteral("ID_ANTIGO")).SetInteger(antigo);
    q.Open();
    // The rows are collected completely and the query is closed before returning, because the
    // copies that follow use the same connection object. The SQL passed in must have the parameter
    // ID_ANTIGO.
    QList<int> ids;
    for (; !q.Eof(); q.Next()) ids << q.Fields(0).AsInteger();
    q.Close();
    return ids;
}

// Makes a new draft from an existing manifest of any situation, with its child and grandchild
// rows. The new ID is given to the caller only after the whole copy is confirmed.
bool TMDFModel::clona(int idAntigo, int& idNovo)
{
    idNovo = 0;
    if (idAntigo < 1) {
        AvisoMDF(QStringLiteral("clona"), __LINE__, QStringLiteral("MDF-e sem ID para clonar!"));
        return false;
    }
    TQuorDB db;
    int numero = 0;
    int novo = 0;
    bool existe = false;
    try {
        // Existence is tested first, so that a deleted manifest gets its own message and does not
        // use up a number.
        existe = DocumentoComum::ModeloDoDocumento(db, QStringLiteral("MDFE"), idAntigo) >= 0;
        // It confirms a transaction by itself, so it runs before the one that holds the copy.
        if (existe) GaranteContador(db);
    } catch (const std::exception& e) {
        Falha(db, ClasseMDFModel, QStringLiteral("clona"), __LINE__, QStringLiteral("Erro ao clonar o MDF-e!"), e);
    }
    if (!existe) {
        AvisoMDF(QStringLiteral("clona"), __LINE__, QStringLiteral("O MDF-e que você quer clonar não existe mais!"));
        return false;
    }

    // The clone uses the series configured now, which may differ from that of the original; the
    // number is then reserved within this series.
    const int serie = Config->GetNFSerie58();
    try {
        // Outra estação está com o contador preso: tenta de novo do início.
        novo = DocumentoComum::RepeteNoConflito([&]() -> int {
            TTransacao transacao(db);
            const QString filhos = QStringLiteral("ID,ID_MDFE");
            // Left out is what belongs to one issued document: identity, key, issue, answer of
            // SEFAZ, cancellation and closing. Route, vehicle, cargo and also the planned start of
            // the trip are not in this list and are copied. A new column that must not pass to a
            // clone has to be added here.
            const QString cMDFE = ListaColunas(
                db, QStringLiteral("MDFE"),
                QStringLiteral("ID,ID_USUARIO,SERIE,NMDF,CMDF,CHAVE,DATA_EMISSAO,HORA_EMISSAO,TPAMB,SITUACAO,CSTAT,"
                               "NPROT,XMOTIVO,DATA_AUTORIZACAO,XML,XML_CANCELADO,DATA_ENCERRAMENTO,ENC_CMUN,ENC_UF,"
                               "XML_ENCERRADO,DATA_CADASTRO,HORA_CADASTRO,VERSAO"));
            const QString cCarrega = ListaColunas(db, QStringLiteral("MDFE_CARREGA"), filhos);
            const QString cPercurso = ListaColunas(db, QStringLiteral("MDFE_PERCURSO"), filhos);
            const QString cCondutor = ListaColunas(db, QStringLiteral("MDFE_CONDUTOR"), filhos);
            const QString cReboque = ListaColunas(db, QStringLiteral("MDFE_REBOQUE"), filhos);
            const QString cDescarga = ListaColunas(db, QStringLiteral("MDFE_DESCARGA"), filhos);
            const QString cSeguro = ListaColunas(db, QStringLiteral("MDFE_SEGURO"), filhos);
            const QString cDoc = ListaColunas(db, QStringLiteral("MDFE_DESC_DOC"), QStringLiteral("ID,ID_DESCARGA"));
            const QString cAverb =
                ListaColunas(db, QStringLiteral("MDFE_SEGURO_AVERB"), QStringLiteral("ID,ID_MDFE_SEGURO"));

            // Número: a mesma reserva da gravação (um número já tomado na
            // série é pulado).
            numero = ReservaNumero(db, serie);

            TQuorQuery& q = db.Query;
            // The two lists go in pairs by position: the third column, NMDF, receives the third
            // expression, :NMDF. The situation is the literal 0, so it is the only one without a
            // parameter below.
            DocumentoComum::MontaClone(q, QStringLiteral("MDFE"), cMDFE,
                                       {QStringLiteral("ID_USUARIO"), QStringLiteral("SERIE"), QStringLiteral("NMDF"),
                                        QStringLiteral("TPAMB"), QStringLiteral("SITUACAO")},
                                       {QStringLiteral(":ID_USUARIO"), QStringLiteral(":SERIE"),
                                        QStringLiteral(":NMDF"), QStringLiteral(":TPAMB"), QStringLiteral("0")},
                                       idAntigo);
            q.ParamByName(QStringLiteral("ID_USUARIO")).SetInteger(Config->GetUsuarioID());
            q.ParamByName(QStringLiteral("SERIE")).SetInteger(serie);
            q.ParamByName(QStringLiteral("NMDF")).SetInteger(numero);
            q.ParamByName(QStringLiteral("TPAMB")).SetInteger(Config->GetNFAmbienteProducao() ? 1 : 2);
            const int idClone = DocumentoComum::IDDevolvido(q);
            if (idClone <= 0) throw EQuor(QStringLiteral("O banco não devolveu o ID do MDF-e clonado."));

            const QString idMDFE = QStringLiteral("ID_MDFE");
            // These four tables have no rows of their own below them, so they are copied in one
            // go, with only the link to the manifest replaced.
            CopiaFilhos(db, QStringLiteral("MDFE_CARREGA"), cCarrega, idMDFE, idClone, idAntigo);
            CopiaFilhos(db, QStringLiteral("MDFE_PERCURSO"), cPercurso, idMDFE, idClone, idAntigo);
            CopiaFilhos(db, QStringLiteral("MDFE_CONDUTOR"), cCondutor, idMDFE, idClone, idAntigo);
            CopiaFilhos(db, QStringLiteral("MDFE_REBOQUE"), cReboque, idMDFE, idClone, idAntigo);

            // Unloading places are copied one at a time, because the documents below each need its
            // new ID. If places 10 and 11 become 50 and 51, the documents of 10 go to 50 and those
            // of 11 to 51.
            for (int descarga :
                 IDs(db, QStringLiteral("SELECT ID FROM MDFE_DESCARGA WHERE ID_MDFE = :ID_ANTIGO ORDER BY ID"), idAntigo)) {
                const int nova = CopiaLinha(db, QStringLiteral("MDFE_DESCARGA"), cDescarga, idMDFE, idClone, descarga);
                // A place that gave no new ID has no parent to offer, so its documents are not
                // copied.
                if (nova > 0)
                    CopiaFilhos(db, QStringLiteral("MDFE_DESC_DOC"), cDoc, QStringLiteral("ID_DESCARGA"), nova, descarga);
            }
            // The same scheme for the insurance and its endorsements: first the parent row, then
            // the rows that point to it.
            for (int seguro :
                 IDs(db, QStringLiteral("SELECT ID FROM MDFE_SEGURO WHERE ID_MDFE = :ID_ANTIGO ORDER BY ID"), idAntigo)) {
                const int novoSeguro = CopiaLinha(db, QStringLiteral("MDFE_SEGURO"), cSeguro, idMDFE, idClone, seguro);
                if (novoSeguro > 0)
                    CopiaFilhos(db, QStringLiteral("MDFE_SEGURO_AVERB"), cAverb, QStringLiteral("ID_MDFE_SEGURO"),
                                novoSeguro, seguro);
            }
            // One confirmation for number, header and rows, so other stations see either the
            // complete clone or nothing of it.
            transacao.Confirma();
            return idClone;
        });
    } catch (const std::exception& e) {
        Falha(db, ClasseMDFModel, QStringLiteral("clona"), __LINE__, QStringLiteral("Erro ao clonar o MDF-e!"), e);
    }

    // A reserva já deixou o contador do banco em numero + 1 na transação do
    // clone: só a memória acompanha.
    NFComum::LembraContadorNF(ModeloMDF, numero + 1);
    idNovo = novo;
    return true;
}

} // namespace

std::shared_ptr<IMDFModel> NovoMDFModel()
{
    // Each call returns an instance with its own mode and record, so callers do not disturb one
    // another.
    return std::make_shared<TMDFModel>();
}

// ---------------------------------------------------------------------------
// Textos e travas de edição

QString SituacaoTexto(int situacao)
{
    // Wording for use inside a sentence, as in the edit warnings; SituacaoLista gives the form for
    // the list column.
    return DocumentoComum::SituacaoNaFrase(situacao, smEncerrado);
}

// Labels for the list. LinhasDaLista builds the STATUS column of the SQL from them, so a changed
// text changes the list too. Numbers outside 0 to 7 give a dash.
QString SituacaoLista(int situacao)
{
    switch (situacao) {
    case smRascunho: return QStringLiteral("Rascunho");
    case smTransmitindo: return QStringLiteral("Transmitindo");
    case smAutorizado: return QStringLiteral("Autorizado");
    case smRejeitado: return QStringLiteral("Rejeitado");
    case smCancelado: return QStringLiteral("Cancelado");
    case smDenegado: return QStringLiteral("Denegado");
    case smEncerrado: return QStringLiteral("Encerrado");
    case smOutroConteudo: return QStringLiteral("Autorizado na SEFAZ com outro conteúdo");
    default: return QStringLiteral("-");
    }
}

// Tells whether this situation allows editing and shows the reason when it does not. It looks only
// at the number passed in, so the answer is as current as the reading behind it.
bool LiberaEdicaoMDFe(int situacao)
{
    return DocumentoComum::LiberaEdicao(Unidade, QStringLiteral("LiberaEdicaoMDFe"), QStringLiteral("MDF-e"), situacao,
                                        SituacaoTexto(situacao));
}

// Reads the situation now and answers for this moment only. Another station can change it right
// after; a write that depends on the answer should go through GravaNoMDFeEmEdicao.
bool MDFEmEdicao(int id)
{
    if (id < 1) return false;
    const int situacao = DocumentoComum::SituacaoDoDocumento(QStringLiteral("MDFE"), id);
    if (situacao < 0) {
        AvisoUnidade(QStringLiteral("MDFEmEdicao"), __LINE__,
                     QStringLiteral("O MDF-e deste registro não existe mais!"));
        return false;
    }
    return LiberaEdicaoMDFe(situacao);
}

namespace {

// Situação do manifesto pela consulta já montada em q (com :ID); -1 sem linha.
int SituacaoPelaConsulta(const QStringList& linhas, int id)
{
    // Opens its own connection object, so it reads outside any transaction the caller may have
    // open.
    TQuorDB db;
    TQuorQuery& q = db.Query;
    PoeSQL(q, linhas);
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
    q.Open();
    return q.Eof() ? -1 : q.Fields(0).AsInteger();
}

} // namespace

namespace {

// SELECT de `coluna` (de M, o manifesto) pela neta N (com :ID), com a
// combinação conferida (os nomes vão no texto do SQL).
QStringList ConsultaPelaNeta(const QString& coluna, const QString& neta, const QString& filho, const QString& campo)
{
    // Case and outer spaces do not matter: " mdfe_desc_doc " is accepted as MDFE_DESC_DOC. The SQL
    // text uses these adjusted names, the same ones that were compared.
    const QString n = neta.trimmed().toUpper();
    const QString f = filho.trimmed().toUpper();
    const QString c = campo.trimmed().toUpper();
    // The three names must match within one row of the table. Testing each name alone would let a
    // child table pass with the wrong link column.
    const bool conhecida = std::any_of(std::begin(TabelasNetas), std::end(TabelasNetas), [&](const TNeta& t) {
        return n == QLatin1String(t.Neta) && f == QLatin1String(t.Filho) && c == QLatin1String(t.Campo);
    });
    if (!conhecida)
        throw EQuor(Local(Unidade, QStringLiteral("MDFEmEdicaoPelaNeta"), __LINE__) + QuebraMensagem +
                    QStringLiteral("Tabela neta do MDF-e desconhecida: ") + neta);
    // The path goes from grandchild to child to manifest with inner joins, so a row whose parent
    // has gone returns nothing, just like a row that does not exist. The column is not checked
    // here, so pass only fixed names such as M.ID.
    return {QStringLiteral("SELECT ") + coluna + QStringLiteral(" FROM ") + n + QStringLiteral(" N"),
            QStringLiteral("  INNER JOIN ") + f + QStringLiteral(" F ON F.ID = N.") + c,
            QStringLiteral("  INNER JOIN MDFE M ON M.ID = F.ID_MDFE"), QStringLiteral("WHERE N.ID = :ID")};
}

// A tabela filha conferida (o nome vai no texto do SQL).
QString TabelaFilhaDoMDFe(const QString& tabela)
{
    const QString t = tabela.trimmed().toUpper();
    // A name that is not in the list is a mistake in the calling code, hence an exception and not
    // a warning with false.
    if (!TabelasFilhas.contains(t))
        throw EQuor(Local(Unidade, QStringLiteral("MDFEmEdicaoPeloFilho"), __LINE__) + QuebraMensagem +
                    QStringLiteral("Tabela filha do MDF-e desconhecida: ") + tabela);
    return t;
}

const DocumentoComum::TTravaDeEdicao& TravaDoMDFe()
{
    // Created at the first call and kept until the program ends, so the reference returned stays
    // valid. The function at its end lets the shared routines ask for the manifest's own edit
    // rule.
    static const DocumentoComum::TTravaDeEdicao trava{
        QStringLiteral("MDFE"), QString(), Unidade, QStringLiteral("MDFEmEdicao"),
        QStringLiteral("O MDF-e deste registro não existe mais!"),
        QStringLiteral("O MDF-e acabou de mudar em outra estação: nada foi gravado. Confira o manifesto e tente de "
                       "novo."),
        [](int, int situacao) { return LiberaEdicaoMDFe(situacao); }};
    return trava;
}

// One text for two cases the query cannot tell apart: the child row is gone, or its manifest is.
const QString SemManifesto = QStringLiteral("O registro não existe mais, ou o MDF-e dele foi excluído!");

} // namespace

// Runs grava only for a manifest that may be edited, inside the transaction that the shared
// routine controls. The caller does its writes in that transaction and reports through the result
// whether they worked.
bool GravaNoMDFeEmEdicao(TQuorDB& db, int idMDFe, const std::function<bool(TTransacao&)>& grava)
{
    return DocumentoComum::GravaNoDocumentoEmEdicao(db, TravaDoMDFe(), idMDFe, grava);
}

// For a write on a child row of which only the row's own ID is known. The query finds the manifest
// first, and the lock then applies to that manifest.
bool GravaNoMDFePeloFilho(TQuorDB& db, const QString& tabela, int id, const std::function<bool(TTransacao&)>& grava)
{
    // A row without an ID is refused quietly, before the table name is even checked.
    if (id < 1) return false;
    const QString t = TabelaFilhaDoMDFe(tabela);
    // The shared routine also passes the manifest's ID to the function; grava does not need it, so
    // the small wrapper drops it.
    return DocumentoComum::GravaNoDocumentoPelaLinha(
        db, TravaDoMDFe(), {QStringLiteral("SELECT F.ID_MDFE FROM ") + t + QStringLiteral(" F WHERE F.ID = :ID")}, id,
        QStringLiteral("MDFEmEdicaoPeloFilho"), SemManifesto, [&](TTransacao& transacao, int) { return grava(transacao); });
}

// The same for a row two levels down, such as a document of an unloading place. The three names
// must form one of the rows of TabelasNetas, otherwise an exception leaves this function.
bool GravaNoMDFePelaNeta(TQuorDB& db, const QString& neta, const QString& filho, const QString& campo, int id,
                         const std::function<bool(TTransacao&)>& grava)
{
    if (id < 1) return false;
    return DocumentoComum::GravaNoDocumentoPelaLinha(db, TravaDoMDFe(),
                                                     ConsultaPelaNeta(QStringLiteral("M.ID"), neta, filho, campo), id,
                                                     QStringLiteral("MDFEmEdicaoPelaNeta"), SemManifesto,
                                                     [&](TTransacao& transacao, int) { return grava(transacao); });
}

// Only a question, without a write: screens can use it before opening an edit. It returns false
// with a message when the row or its manifest is gone, and throws for an unknown table name.
bool MDFEmEdicaoPeloFilho(const QString& tabela, int id)
{
    if (id < 1) return false;
    const QString t = tabela.trimmed().toUpper();
    if (!TabelasFilhas.contains(t))
        throw EQuor(Local(Unidade, QStringLiteral("MDFEmEdicaoPeloFilho"), __LINE__) + QuebraMensagem +
                    QStringLiteral("Tabela filha do MDF-e desconhecida: ") + tabela);
    const int situacao = DocumentoComum::SituacaoPeloFilho(QStringLiteral("MDFE"), t, QStringLiteral("ID_MDFE"), id);
    if (situacao < 0) {
        AvisoUnidade(QStringLiteral("MDFEmEdicaoPeloFilho"), __LINE__,
                     QStringLiteral("O registro não existe mais, ou o MDF-e dele foi excluído!"));
        return false;
    }
    return LiberaEdicaoMDFe(situacao);
}

// The grandchild version of the question, built on the same query as GravaNoMDFePelaNeta but
// asking for the situation instead of the manifest's ID.
bool MDFEmEdicaoPelaNeta(const QString& neta, const QString& filho, const QString& campo, int id)
{
    if (id < 1) return false;
    const int situacao = SituacaoPelaConsulta(ConsultaPelaNeta(QStringLiteral("M.SITUACAO"), neta, filho, campo), id);
    if (situacao < 0) {
        AvisoUnidade(QStringLiteral("MDFEmEdicaoPelaNeta"), __LINE__,
                     QStringLiteral("O registro não existe mais, ou o MDF-e dele foi excluído!"));
        return false;
    }
    return LiberaEdicaoMDFe(situacao);
}

// Current date and time in the state of the company, regardless of the time zone of the machine.
// It passes the configured state to the overload that takes one.
QDateTime AgoraNaUF()
{
    // Configurações que a função lê (dados da empresa); encobre o Config global.
    const TConfigPapeis<IConfigEmpresa> Config;
    return AgoraNaUF(Config->GetUF());
}
