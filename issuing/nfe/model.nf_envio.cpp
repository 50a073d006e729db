#include "issuing/nfe/model.nf_envio.h"

#include "data/QuorCore.h"
#include "data/FirebirdCliente.h"
#include "data/QuorDB.h"
#include "data/QuorEstacao.h"
#include "issuing/nfe/model.nf_comum.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <mutex>
#include <set>


using namespace NFComum;

namespace {

const QString ClasseNFEnvioModel = QStringLiteral("TNFEnvioModel");

const QString ColunasEnvio = QStringLiteral("ID, ID_NF, CHAVE, CNF, TPEMIS, EMISSAO, REGISTRO, DIGEST, XML, RESULTADO, "
                                            "CSTAT, XMOTIVO, NPROT");

void Aviso(const QString& metodo, int linha, const QString& mensagem)
{
    AvisoNF(ClasseNFEnvioModel, metodo, linha, mensagem);
}

// O diário da NF: uma tabela só dela, a versão apontando a NF.
const TDiarioEnvios DiarioNF{QStringLiteral("NF_ENVIOS"), QStringLiteral("ID_NF"), QString(), ColunasEnvio};

// O desfecho de uma versão é um veredito sobre a NF: só quem tem a posse
// dela o grava (a versão é a linha de NF_ENVIOS do UPDATE).
QString VersaoDentroDaPosse()
{
    return QStringLiteral(" AND EXISTS (SELECT 1 FROM NF WHERE NF.ID = NF_ENVIOS.ID_NF") + DentroDaPosseNF() +
           QStringLiteral(")");
}

TEnvioNF LeEnvio(const TQuorQuery& q)
{
    TEnvioNF e;
    LeVersaoEnviada(q, e);
    e.IDNF = q.FieldByName(QStringLiteral("ID_NF")).AsInteger();
    e.CNF = q.FieldByName(QStringLiteral("CNF")).AsInteger();
    e.TpEmis = q.FieldByName(QStringLiteral("TPEMIS")).IsNull() ? 1 : q.FieldByName(QStringLiteral("TPEMIS")).AsInteger();
    return e;
}

class TNFEnvioModel final : public INFEnvioModel {
public:
    int registra(const TEnvioNF& envio, const QDateTime& saida, int64_t versaoNF) override;
    bool trava(int idNF) override;
    bool marcaReenvio(int idEnvio) override;
    bool gravaResultado(int idEnvio, int resultado, int cStat, const QString& xMotivo, const QString& nProt) override;
    std::vector<TEnvioNF> daNF(int idNF) override;
    bool ultimo(int idNF, TEnvioNF& envio) override;
    bool pendente(int idNF, TEnvioNF& envio) override;
    bool emContingencia(int idNF, TEnvioNF& envio) override;
    bool voltaParaContingencia(int idEnvio, const QString& xMotivo) override;
    bool porChave(int idNF, const QString& chave, const QString& digest, TEnvioNF& envio) override;
    int codigoNumerico(int idNF) override;

private:
    std::vector<TEnvioNF> Le(const QString& condicao, int idNF, const QString& chave = QString());
};

// A NF continua livre para a transmissão (rascunho ou rejeitada, sem versão
// aberta), mas a linha não está mais na versão lida: alguém gravou nela.
bool LivreEmOutraVersao(TQuorDB& db, int idNF, int64_t versaoNF)
{
    TQuorQuery& q = db.Query;
    q.SetSQL(QStringLiteral("SELECT 1 FROM NF WHERE ID = :ID AND SITUACAO IN (0, 3) AND RDB$RECORD_VERSION <> :VERSAO "
                            "AND NOT EXISTS (SELECT 1 FROM NF_ENVIOS E WHERE E.ID_NF = NF.ID AND E.RESULTADO IN (0, 4))"));
    q.ParamByName(QStringLiteral("ID")).SetInteger(idNF);
    q.ParamByName(QStringLiteral("VERSAO")).SetInt64(versaoNF);
    q.Open();
    const bool livre = !q.Eof();
    q.Close();
    return livre;
}

} // namespace

int RegistraEnvioNFNaTransacao(TQuorDB& db, const TEnvioNF& envio, const QDateTime& saida, int64_t versaoNF)
{
    TQuorQuery& q = db.Query;
    const bool comSaida = saida.isValid();
    q.ClearSQL();
    // A versão da contingência não sai agora: a NF fica livre para o envio
    // em segundo plano tomá-la (a versão guardada já a trava para o resto).
    const bool contingencia = envio.Resultado == reContingencia;
    q.AddSQL(QStringLiteral("UPDATE NF SET SITUACAO = :SITUACAO, DATA_EMISSAO = :DATA_EMISSAO, HORA_EMISSAO = :HORA_EMISSAO,"));
    if (comSaida) q.AddSQL(QStringLiteral("  DATA_SAI_ENT = :DATA_SAI_ENT, HORA_SAI_ENT = :HORA_SAI_ENT,"));
    q.AddSQL(QStringLiteral("  CHAVE = :CHAVE, CNF = :CNF, TPEMIS = :TPEMIS"));
    q.AddSQL(QStringLiteral(" WHERE ID = :ID AND SITUACAO IN (0, 3)"));
    q.AddSQL(QStringLiteral("   AND NOT EXISTS (SELECT 1 FROM NF_ENVIOS E WHERE E.ID_NF = NF.ID AND E.RESULTADO IN (0, 4))"));
    // A nota como foi lida para montar o documento: qualquer gravação
    // nela depois (aqui ou em outra estação) muda a versão da linha.
    if (versaoNF > 0) q.AddSQL(QStringLiteral("   AND RDB$RECORD_VERSION = :VERSAO"));
    q.AddSQL(QStringLiteral("RETURNING ID"));
    q.ParamByName(QStringLiteral("SITUACAO")).SetInteger(contingencia ? 3 : 1);
    q.ParamByName(QStringLiteral("DATA_EMISSAO")).SetDate(envio.Emissao.date());
    q.ParamByName(QStringLiteral("HORA_EMISSAO")).SetTime(envio.Emissao.time());
    if (comSaida) {
        q.ParamByName(QStringLiteral("DATA_SAI_ENT")).SetDate(saida.date());
        q.ParamByName(QStringLiteral("HORA_SAI_ENT")).SetTime(saida.time());
    }
    q.ParamByName(QStringLiteral("CHAVE")).SetString(envio.Chave);
    q.ParamByName(QStringLiteral("CNF")).SetInteger(envio.CNF);
    q.ParamByName(QStringLiteral("TPEMIS")).SetInteger(envio.TpEmis);
    q.ParamByName(QStringLiteral("ID")).SetInteger(envio.IDNF);
    if (versaoNF > 0) q.ParamByName(QStringLiteral("VERSAO")).SetInt64(versaoNF);
    if (!CasouRetornando(q)) return versaoNF > 0 && LivreEmOutraVersao(db, envio.IDNF, versaoNF) ? RegistroNFAlterada : 0;
    q.ClearSQL();
    // A versão que sai agora fica com a hora da tentativa (a posse da
    // transmissão); a guardada em contingência ainda não saiu.
    q.AddSQL(QStringLiteral("INSERT INTO NF_ENVIOS (ID_NF, CHAVE, CNF, TPEMIS, EMISSAO, REGISTRO, DIGEST, XML, RESULTADO, "
                            "TENTATIVA, POSSE)"));
    q.AddSQL(QStringLiteral("VALUES (:ID_NF, :CHAVE, :CNF, :TPEMIS, :EMISSAO, CURRENT_TIMESTAMP, :DIGEST, :XML, :RESULTADO, ") +
             (contingencia ? QStringLiteral("NULL, NULL)") : QStringLiteral("CURRENT_TIMESTAMP, :POSSE)")));
    q.AddSQL(QStringLiteral("RETURNING ID"));
    q.ParamByName(QStringLiteral("ID_NF")).SetInteger(envio.IDNF);
    q.ParamByName(QStringLiteral("CHAVE")).SetString(envio.Chave);
    q.ParamByName(QStringLiteral("CNF")).SetInteger(envio.CNF);
    q.ParamByName(QStringLiteral("TPEMIS")).SetInteger(envio.TpEmis);
    q.ParamByName(QStringLiteral("EMISSAO")).SetDateTime(envio.Emissao);
    q.ParamByName(QStringLiteral("DIGEST")).SetString(envio.Digest.left(64));
    q.ParamByName(QStringLiteral("XML")).SetString(envio.XML);
    q.ParamByName(QStringLiteral("RESULTADO")).SetInteger(contingencia ? reContingencia : reEnviando);
    if (!contingencia) q.ParamByName(QStringLiteral("POSSE")).SetString(PosseDestaEstacao());
    q.Open();
    const int id = q.Fields(0).AsInteger();
    q.Close();
    return id;
}

namespace {

int TNFEnvioModel::registra(const TEnvioNF& envio, const QDateTime& saida, int64_t versaoNF)
{
    if (envio.IDNF <= 0 || envio.Chave.size() != 44 || envio.XML.trimmed().isEmpty() || envio.Digest.isEmpty()) {
        Aviso(QStringLiteral("registra"), __LINE__,
              QStringLiteral("Envio da NF sem a nota, a chave, o XML assinado ou o digest!"));
        return 0;
    }
    TQuorDB db;
    return RodaNoDiario(db, ClasseNFEnvioModel, QStringLiteral("registra"), __LINE__,
                        QStringLiteral("Erro ao gravar o documento antes de enviá-lo à SEFAZ!"), 0, [&] {
        TTransacao transacao(db);
        const int id = RegistraEnvioNFNaTransacao(db, envio, saida, versaoNF);
        if (id > 0) transacao.Confirma();
        return id;
    });
}

bool TNFEnvioModel::trava(int idNF)
{
    if (idNF <= 0) return false;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    return RodaNoDiario(db, ClasseNFEnvioModel, QStringLiteral("trava"), __LINE__,
                        QStringLiteral("Erro ao marcar a NF como transmitindo!"), 0, [&] {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("UPDATE NF SET SITUACAO = 1 WHERE ID = :ID AND SITUACAO IN (0, 3) RETURNING ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(idNF);
        const bool casou = CasouRetornando(q);
        if (casou) {
            // A posse tem hora: as versões abertas marcam quando a tentativa
            // começou (a de uma estação que caiu é retomada depois do prazo).
            q.SetSQL(QStringLiteral("UPDATE NF_ENVIOS SET TENTATIVA = CURRENT_TIMESTAMP, POSSE = :POSSE WHERE ID_NF = :ID "
                                    "AND RESULTADO IN (0, 4)"));
            q.ParamByName(QStringLiteral("ID")).SetInteger(idNF);
            q.ParamByName(QStringLiteral("POSSE")).SetString(PosseDestaEstacao());
            q.ExecSQL();
        }
        transacao.Confirma();
        return int(casou);
    });
}

bool TNFEnvioModel::marcaReenvio(int idEnvio)
{
    if (idEnvio <= 0) return false;
    TQuorDB db;
    try {
        // Como gravaResultado com "enviando", e com a hora desta tentativa.
        const bool casou = MarcaReenvioDaVersao(db, DiarioNF, idEnvio, VersaoDentroDaPosse(), PosseDestaEstacao());
        if (casou) {
            db.Query.SetSQL(QStringLiteral("UPDATE NF_ENVIOS SET POSSE = :POSSE WHERE ID = :ID"));
            db.Query.ParamByName(QStringLiteral("POSSE")).SetString(PosseDestaEstacao());
            db.Query.ParamByName(QStringLiteral("ID")).SetInteger(idEnvio);
            db.Query.ExecSQL();
        }
        db.Conexao.Commit();
        return casou;
    } catch (const std::exception& e) {
        Falha(db, ClasseNFEnvioModel, QStringLiteral("marcaReenvio"), __LINE__,
              QStringLiteral("Erro ao gravar o desfecho do envio da NF!"), e);
    }
}

bool TNFEnvioModel::voltaParaContingencia(int idEnvio, const QString& xMotivo)
{
    if (idEnvio <= 0) return false;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        // Só a versão da contingência ainda sem desfecho: a que está saindo
        // agora (e que não saiu), ou a que já está na fila (fica nela).
        // (Dentro da posse: quem a perdeu não devolve a versão de outro.)
        q.SetSQL(QStringLiteral("UPDATE NF_ENVIOS SET RESULTADO = 4, CSTAT = NULL, XMOTIVO = :XMOTIVO WHERE ID = :ID "
                                "AND RESULTADO IN (0, 4) AND TPEMIS = 9") +
                 VersaoDentroDaPosse() + QStringLiteral(" RETURNING ID"));
        q.ParamByName(QStringLiteral("POSSE")).SetString(PosseDestaEstacao());
        const QString motivo = MotivoDaVersao(xMotivo);
        if (motivo.isEmpty()) q.ParamByName(QStringLiteral("XMOTIVO")).Clear();
        else q.ParamByName(QStringLiteral("XMOTIVO")).SetString(motivo);
        q.ParamByName(QStringLiteral("ID")).SetInteger(idEnvio);
        const bool casou = CasouRetornando(q);
        db.Conexao.Commit();
        return casou;
    } catch (const std::exception& e) {
        Falha(db, ClasseNFEnvioModel, QStringLiteral("voltaParaContingencia"), __LINE__,
              QStringLiteral("Erro ao devolver a NF em contingência para a fila de transmissão!"), e);
    }
}

// O desfecho da versão na transação do db (sem confirmar); true quando a
// versão ainda não tinha desfecho final e quem grava tem a posse da NF. A
// hora da tentativa fica: a posse da NF é da situação dela (trava), não da
// versão.
bool GravaResultadoNaTransacao(TQuorDB& db, int idEnvio, int resultado, int cStat, const QString& xMotivo,
                               const QString& nProt)
{
    return GravaDesfechoDaVersao(db, DiarioNF, idEnvio, resultado, cStat, xMotivo, nProt, false,
                                 VersaoDentroDaPosse(), PosseDestaEstacao());
}

bool TNFEnvioModel::gravaResultado(int idEnvio, int resultado, int cStat, const QString& xMotivo, const QString& nProt)
{
    if (idEnvio <= 0) return false;
    TQuorDB db;
    try {
        const bool casou = GravaResultadoNaTransacao(db, idEnvio, resultado, cStat, xMotivo, nProt);
        db.Conexao.Commit();
        return casou;
    } catch (const std::exception& e) {
        Falha(db, ClasseNFEnvioModel, QStringLiteral("gravaResultado"), __LINE__,
              QStringLiteral("Erro ao gravar o desfecho do envio da NF!"), e);
    }
}

std::vector<TEnvioNF> TNFEnvioModel::Le(const QString& condicao, int idNF, const QString& chave)
{
    std::vector<TEnvioNF> lista;
    if (idNF <= 0) return lista;
    TQuorDB db;
    try {
        PercorreVersoes(db, DiarioNF, idNF, condicao, chave, QString(),
                        [&lista](const TQuorQuery& q) { lista.push_back(LeEnvio(q)); });
        db.Conexao.Commit();
    } catch (const std::exception& e) {
        Falha(db, ClasseNFEnvioModel, QStringLiteral("Le"), __LINE__,
              QStringLiteral("Erro ao ler os envios da NF!"), e);
    }
    return lista;
}

std::vector<TEnvioNF> TNFEnvioModel::daNF(int idNF)
{
    return Le(QString(), idNF);
}

bool TNFEnvioModel::ultimo(int idNF, TEnvioNF& envio)
{
    const auto lista = Le(QString(), idNF);
    if (lista.empty()) return false;
    envio = lista.back();
    return true;
}

bool TNFEnvioModel::pendente(int idNF, TEnvioNF& envio)
{
    const auto lista = Le(QStringLiteral(" AND RESULTADO = 0"), idNF);
    if (lista.empty()) return false;
    envio = lista.back();
    return true;
}

bool TNFEnvioModel::emContingencia(int idNF, TEnvioNF& envio)
{
    const auto lista = Le(QStringLiteral(" AND RESULTADO = 4"), idNF);
    if (lista.empty()) return false;
    envio = lista.back();
    return true;
}

bool TNFEnvioModel::porChave(int idNF, const QString& chave, const QString& digest, TEnvioNF& envio)
{
    const QString c = chave.trimmed();
    if (c.size() != 44) return false;
    const auto lista = Le(QStringLiteral(" AND CHAVE = :CHAVE"), idNF, c);
    for (auto it = lista.rbegin(); it != lista.rend(); ++it) {
        if (digest.trimmed().isEmpty() || it->Digest == digest.trimmed()) {
            envio = *it;
            return true;
        }
    }
    return false;
}

int TNFEnvioModel::codigoNumerico(int idNF)
{
    if (idNF <= 0) return 0;
    TQuorDB db;
    try {
        db.Query.SetSQL(QStringLiteral("SELECT CNF FROM NF WHERE ID = :ID"));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(idNF);
        db.Query.Open();
        const int cnf = db.Query.Eof() ? 0 : db.Query.Fields(0).AsInteger();
        db.Query.Close();
        db.Conexao.Commit();
        return cnf;
    } catch (const std::exception& e) {
        Falha(db, ClasseNFEnvioModel, QStringLiteral("codigoNumerico"), __LINE__,
              QStringLiteral("Erro ao ler o código numérico da NF!"), e);
    }
}

} // namespace

std::shared_ptr<INFEnvioModel> NovoNFEnvioModel()
{
    return std::make_shared<TNFEnvioModel>();
}

bool GravaDesfechoERetornoNF(const TDesfechoEnvioNF& desfecho, int idNF, const TRetornoNF& retorno,
                             bool* semDesfecho)
{
    TQuorDB db;
    try {
        GravaResultadoNaTransacao(db, desfecho.IDEnvio, desfecho.Resultado, desfecho.CStat, desfecho.XMotivo,
                                  desfecho.NProt);
        const bool casou = GravaRetornoNFNaTransacao(db, idNF, retorno, semDesfecho);
        // A NF que não recebeu o retorno não o disse na gravação.
        if (semDesfecho && !casou) {
            db.Query.SetSQL(QStringLiteral("SELECT COUNT(*) FROM NF_ENVIOS WHERE ID_NF = :ID AND RESULTADO = 0 AND "
                                           "COALESCE(TPEMIS, 1) <> 9"));
            db.Query.ParamByName(QStringLiteral("ID")).SetInteger(idNF);
            db.Query.Open();
            *semDesfecho = db.Query.Fields(0).AsInteger() > 0;
            db.Query.Close();
        }
        db.Conexao.Commit();
        return casou;
    } catch (const std::exception& e) {
        Falha(db, ClasseNFEnvioModel, QStringLiteral("GravaDesfechoERetornoNF"), __LINE__,
              QStringLiteral("Erro ao gravar o retorno da SEFAZ na NF!"), e);
    }
}

TEnviosAbertosNF EnviosAbertosNaLeitura(TQuorDB& db, int idNF)
{
    TEnviosAbertosNF abertos;
    if (idNF <= 0) return abertos;
    TQuorQuery& q = db.Query;
    // A NF com as versões abertas ao lado (uma linha sem versão quando não há).
    QString colunas;
    for (const QString& c : ColunasEnvio.split(QStringLiteral(", ")))
        colunas += QStringLiteral(", E.") + c;
    q.SetSQL(QStringLiteral("SELECT N.CNF AS CNF_NF") + colunas +
             QStringLiteral(" FROM NF N LEFT JOIN NF_ENVIOS E ON E.ID_NF = N.ID AND E.RESULTADO IN (0, 4)"
                            " WHERE N.ID = :ID_NF ORDER BY E.ID"));
    q.ParamByName(QStringLiteral("ID_NF")).SetInteger(idNF);
    q.Open();
    if (!q.Eof()) abertos.CNF = q.FieldByName(QStringLiteral("CNF_NF")).AsInteger();
    // Na ordem dos IDs: fica a mais nova de cada desfecho.
    for (; !q.Eof(); q.Next()) {
        if (q.FieldByName(QStringLiteral("ID")).IsNull()) continue;
        TEnvioNF e = LeEnvio(q);
        if (e.Resultado == reEnviando) {
            abertos.Pendente = std::move(e);
            abertos.TemPendente = true;
        } else {
            abertos.Contingencia = std::move(e);
            abertos.TemContingencia = true;
        }
    }
    q.Close();
    return abertos;
}

namespace {

bool TemVersaoEm(int idNF, const QString& resultados, const QString& condicao = QString())
{
    if (idNF <= 0) return false;
    TQuorDB db;
    db.Query.SetSQL(QStringLiteral("SELECT COUNT(*) FROM NF_ENVIOS WHERE ID_NF = :ID AND RESULTADO IN (") + resultados +
                    QStringLiteral(")") + condicao);
    db.Query.ParamByName(QStringLiteral("ID")).SetInteger(idNF);
    db.Query.Open();
    const bool pendente = db.Query.Fields(0).AsInteger() > 0;
    db.Query.Close();
    db.Conexao.Commit();
    return pendente;
}

} // namespace

bool NFComEnvioPendente(int idNF)
{
    return TemVersaoEm(idNF, QStringLiteral("0, 4"));
}

bool NFEmContingencia(int idNF)
{
    return TemVersaoEm(idNF, QStringLiteral("4"));
}

bool NFAguardandoConfirmacao(int idNF)
{
    return TemVersaoEm(idNF, QStringLiteral("0"), QStringLiteral(" AND COALESCE(TPEMIS, 1) <> 9"));
}

bool NFContingenciaJaTentada(int idNF)
{
    return TemVersaoEm(idNF, QStringLiteral("0, 4"), QStringLiteral(" AND TPEMIS = 9 AND TENTATIVA IS NOT NULL"));
}

namespace {

// As versões que o envio em segundo plano manda (E em NF_ENVIOS, N a NF): a
// guardada em contingência, e a da contingência que saiu sem resposta (a
// transmissão começa pela consulta da chave dela), com a NF livre ou com a
// posse de uma transmissão (de outra estação agora, que a rodada conta como
// ocupada, ou de uma que caiu, retomada depois do prazo). A lista da rodada e
// a linha da janela usam esta mesma condição.
// A busca parte das NF pela situação e chega aos envios de cada uma pelo
// índice de ID_NF: partindo dos envios, com as estatísticas dos índices do
// banco ainda vazio (o banco criado pelo programa nunca as refaz), o
// otimizador leria NF_ENVIOS inteira, e ela cresce a cada venda.
const QString EnvioAguardando =
    QStringLiteral("E.ID_NF = N.ID AND (E.RESULTADO = 4 OR (E.RESULTADO = 0 AND E.TPEMIS = 9))");
const QString NFsComEnvioAguardando = QStringLiteral(" FROM NF N WHERE N.SITUACAO IN (1, 3) AND EXISTS "
                                                     "(SELECT 1 FROM NF_ENVIOS E WHERE ") +
                                      EnvioAguardando + QStringLiteral(")");

} // namespace

bool LiberaPosseAbandonada(int idNF, int prazoSegundos, bool soContingencia)
{
    if (idNF <= 0) return false;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    // Outra estação mexe na NF agora (conflito): a posse não está abandonada.
    return RodaNoDiario(db, ClasseNFEnvioModel, QStringLiteral("LiberaPosseAbandonada"), __LINE__,
                        QStringLiteral("Erro ao retomar a NF em contingência de uma estação que parou!"), 0, [&] {
        // Só a posse sem tentativa nova dentro do prazo: a NF volta a livre
        // com as versões como estão; a que saiu sem resposta segue
        // "enviando", e a transmissão dela começa pela consulta da chave.
        q.SetSQL(QStringLiteral("UPDATE NF SET SITUACAO = 3 WHERE ID = :ID AND SITUACAO = 1 "
                                "AND EXISTS (SELECT 1 FROM NF_ENVIOS E WHERE E.ID_NF = NF.ID ") +
                 (soContingencia ? QStringLiteral("AND E.TPEMIS = 9 ") : QString()) +
                 QStringLiteral("AND E.RESULTADO IN (0, 4)) "
                                "AND NOT EXISTS (SELECT 1 FROM NF_ENVIOS E WHERE E.ID_NF = NF.ID AND E.RESULTADO IN (0, 4) "
                                "AND DATEDIFF(SECOND FROM COALESCE(E.TENTATIVA, E.REGISTRO) TO CURRENT_TIMESTAMP) <= :PRAZO AND ") +
                 PosseVivaNoServidor(QStringLiteral("E.POSSE")) + QStringLiteral(") RETURNING ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(idNF);
        q.ParamByName(QStringLiteral("PRAZO")).SetInteger(prazoSegundos);
        const bool casou = CasouRetornando(q);
        db.Conexao.Commit();
        return int(casou);
    });
}

QString PosseDestaEstacao()
{
    return PosseDoProcesso();
}

QString DentroDaPosseNF()
{
    // A NF em "transmitindo" é de quem a tomou: o veredito só entra quando a
    // posse da tentativa mais nova é deste processo e nenhuma versão aberta
    // tem a de outro.
    return QStringLiteral(
        " AND (NF.SITUACAO <> 1 OR (NOT EXISTS (SELECT 1 FROM NF_ENVIOS E WHERE E.ID_NF = NF.ID AND "
        "E.RESULTADO IN (0, 4) AND COALESCE(E.POSSE, '') <> :POSSE) AND COALESCE((SELECT FIRST 1 E.POSSE FROM "
        "NF_ENVIOS E WHERE E.ID_NF = NF.ID AND E.POSSE IS NOT NULL ORDER BY E.TENTATIVA DESC NULLS LAST, E.ID DESC), "
        ":POSSE) = :POSSE))");
}

namespace {

std::mutex& TravaPossesNoProcesso()
{
    static std::mutex m;
    return m;
}

std::multiset<int>& PossesNoProcesso()
{
    static std::multiset<int> ids;
    return ids;
}

} // namespace

TPosseNoProcesso::TPosseNoProcesso(int idNF) : m_id(idNF)
{
    const std::lock_guard<std::mutex> g(TravaPossesNoProcesso());
    PossesNoProcesso().insert(m_id);
}

TPosseNoProcesso::~TPosseNoProcesso()
{
    const std::lock_guard<std::mutex> g(TravaPossesNoProcesso());
    const auto it = PossesNoProcesso().find(m_id);
    if (it != PossesNoProcesso().end()) PossesNoProcesso().erase(it);
}

bool NFTomadaNesteProcesso(int idNF)
{
    const std::lock_guard<std::mutex> g(TravaPossesNoProcesso());
    return PossesNoProcesso().count(idNF) > 0;
}

bool NFTomadaPorOutraOperacaoNesteProcesso(int idNF)
{
    const std::lock_guard<std::mutex> g(TravaPossesNoProcesso());
    return PossesNoProcesso().count(idNF) > 1;
}

namespace {

// A NF "transmitindo" volta a livre (rejeitada, com as versões abertas como
// estão) só quando nenhuma versão aberta dentro do prazo tem posse diferente
// de `posse`: quem tomou a nota agora fica com ela. true quando voltou.
bool SoltaSeAPosseForSoDe(TQuorQuery& q, int idNF, int prazoSegundos, const QString& posse)
{
    q.SetSQL(QStringLiteral("UPDATE NF SET SITUACAO = 3 WHERE ID = :ID AND SITUACAO = 1 "
                            "AND EXISTS (SELECT 1 FROM NF_ENVIOS E WHERE E.ID_NF = NF.ID AND E.RESULTADO IN (0, 4)) "
                            "AND NOT EXISTS (SELECT 1 FROM NF_ENVIOS E WHERE E.ID_NF = NF.ID AND E.RESULTADO IN (0, 4) "
                            "AND DATEDIFF(SECOND FROM COALESCE(E.TENTATIVA, E.REGISTRO) TO CURRENT_TIMESTAMP) <= :PRAZO "
                            "AND COALESCE(E.POSSE, '') <> :POSSE AND ") +
             PosseVivaNoServidor(QStringLiteral("E.POSSE")) + QStringLiteral(") RETURNING ID"));
    q.ParamByName(QStringLiteral("ID")).SetInteger(idNF);
    q.ParamByName(QStringLiteral("PRAZO")).SetInteger(prazoSegundos);
    q.ParamByName(QStringLiteral("POSSE")).SetString(posse);
    return CasouRetornando(q);
}

} // namespace

namespace {

// As posses vivas das versões abertas da NF: com tentativa dentro do prazo
// e com a conexão de quem as tomou viva no servidor (só da nota em
// "transmitindo", com soTransmitindo).
QStringList PossesVivas(TQuorQuery& q, int idNF, int prazoSegundos, bool soTransmitindo)
{
    q.SetSQL(QStringLiteral("SELECT DISTINCT COALESCE(E.POSSE, '') FROM NF_ENVIOS E JOIN NF N ON N.ID = E.ID_NF "
                            "WHERE E.ID_NF = :ID AND E.RESULTADO IN (0, 4) AND DATEDIFF(SECOND FROM "
                            "COALESCE(E.TENTATIVA, E.REGISTRO) TO CURRENT_TIMESTAMP) <= :PRAZO AND ") +
             PosseVivaNoServidor(QStringLiteral("E.POSSE")) +
             (soTransmitindo ? QStringLiteral(" AND N.SITUACAO = 1") : QString()));
    q.ParamByName(QStringLiteral("ID")).SetInteger(idNF);
    q.ParamByName(QStringLiteral("PRAZO")).SetInteger(prazoSegundos);
    q.Open();
    QStringList posses;
    for (; !q.Eof(); q.Next()) posses << q.Fields(0).AsString().trimmed();
    q.Close();
    return posses;
}

} // namespace

bool RetomaPosseDeProcessoParado(int idNF, int prazoSegundos)
{
    if (idNF <= 0) return false;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    return RodaNoDiario(db, ClasseNFEnvioModel, QStringLiteral("RetomaPosseDeProcessoParado"), __LINE__,
                        QStringLiteral("Erro ao retomar a NF de um envio que parou nesta estação!"), 0, [&] {
        TTransacao transacao(db);
        // Nenhuma posse viva (a conexão de quem tomou a nota já não está no
        // servidor, em qualquer computador), ou só a deste processo sem
        // operação nenhuma com a nota.
        const QString minha = PosseDestaEstacao();
        const QStringList posses = PossesVivas(q, idNF, prazoSegundos, false);
        const bool parada =
            posses.isEmpty() || (posses.size() == 1 && posses.front() == minha && !NFTomadaNesteProcesso(idNF));
        if (!parada) {
            transacao.Confirma();
            return 0;
        }
        // A NF volta a livre só se segue sem outra posse viva (outra estação
        // que a tomou agora fica com ela); a transmissão começa pela consulta
        // da chave.
        const bool casou = SoltaSeAPosseForSoDe(q, idNF, prazoSegundos, minha);
        transacao.Confirma();
        return int(casou);
    });
}

bool AdotaNFDaPasta(int idNF, int prazoSegundos)
{
    if (idNF <= 0) return false;
    const QString estacao = IdDaEstacao();
    TQuorDB db;
    TQuorQuery& q = db.Query;
    return RodaNoDiario(db, ClasseNFEnvioModel, QStringLiteral("AdotaNFDaPasta"), __LINE__,
                        QStringLiteral("Erro ao retomar a NF feita por esta estação com outra identidade!"), 0, [&] {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("SELECT COALESCE(ESTACAO, '') FROM NF WHERE ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(idNF);
        q.Open();
        const bool existe = !q.Eof();
        const QString dona = existe ? q.Fields(0).AsString().trimmed() : QString();
        q.Close();
        if (!existe || dona.isEmpty() || dona == estacao) {
            transacao.Confirma();
            return int(existe);
        }
        // Sem posse viva (quem tomou a nota já não tem conexão com o
        // servidor), ela volta a livre.
        if (PossesVivas(q, idNF, prazoSegundos, true).isEmpty())
            SoltaSeAPosseForSoDe(q, idNF, prazoSegundos, PosseDestaEstacao());
        // A dona passa a ser a identidade de agora, dentro da posse: a nota
        // que outro processo vivo envia segue com ele.
        q.SetSQL(QStringLiteral("UPDATE NF SET ESTACAO = :NOVA WHERE ID = :ID AND ESTACAO = :DONA") +
                 DentroDaPosseNF() + QStringLiteral(" RETURNING ID"));
        q.ParamByName(QStringLiteral("NOVA")).SetString(estacao.left(120));
        q.ParamByName(QStringLiteral("DONA")).SetString(dona);
        q.ParamByName(QStringLiteral("ID")).SetInteger(idNF);
        q.ParamByName(QStringLiteral("POSSE")).SetString(PosseDestaEstacao());
        const bool adotou = CasouRetornando(q);
        transacao.Confirma();
        return int(adotou);
    });
}

std::vector<int> SoltaPossesDeProcessosParados(int prazoSegundos)
{
    std::vector<int> ids;
    {
        TQuorDB db;
        try {
            // As NF em "transmitindo" com alguma versão aberta cuja posse já
            // não está viva no servidor (de qualquer estação e dona).
            db.Query.SetSQL(QStringLiteral("SELECT N.ID FROM NF N WHERE N.SITUACAO = 1 AND EXISTS (SELECT 1 FROM "
                                           "NF_ENVIOS E WHERE E.ID_NF = N.ID AND E.RESULTADO IN (0, 4) AND NOT ") +
                            PosseVivaNoServidor(QStringLiteral("E.POSSE")) + QStringLiteral(") ORDER BY N.ID"));
            db.Query.Open();
            for (; !db.Query.Eof(); db.Query.Next()) ids.push_back(db.Query.Fields(0).AsInteger());
            db.Query.Close();
            db.Conexao.Commit();
        } catch (const std::exception& e) {
            Falha(db, ClasseNFEnvioModel, QStringLiteral("SoltaPossesDeProcessosParados"), __LINE__,
                  QStringLiteral("Erro ao ler as NF tomadas por esta estação!"), e);
        }
    }
    std::vector<int> soltas;
    for (const int id : ids)
        if (RetomaPosseDeProcessoParado(id, prazoSegundos)) soltas.push_back(id);
    return soltas;
}

bool SoltaPosseNF(int idNF, int prazoSegundos)
{
    if (idNF <= 0) return false;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    return RodaNoDiario(db, ClasseNFEnvioModel, QStringLiteral("SoltaPosseNF"), __LINE__,
                        QStringLiteral("Erro ao soltar a NF depois da consulta!"), 0, [&] {
        TTransacao transacao(db);
        const bool casou = SoltaSeAPosseForSoDe(q, idNF, prazoSegundos, PosseDestaEstacao());
        transacao.Confirma();
        return int(casou);
    });
}

std::vector<TNFInterrompida> NFsComEnvioInterrompido(int prazoSegundos)
{
    std::vector<TNFInterrompida> notas;
    TQuorDB db;
    try {
        // Parte das NF pela situação (poucas em 1 e 3) e chega aos envios de
        // cada uma pelo índice de ID_NF. A de outra estação só com todas as
        // versões abertas sem tentativa dentro do prazo; a sem dona (de antes
        // de as notas terem dona) segue como sempre foi, de qualquer estação.
        db.Query.SetSQL(QStringLiteral(
            "SELECT N.ID, N.NNF, N.MODELO, COALESCE(N.ID_VENDA, 0), CASE WHEN N.ESTACAO = :ESTACAO OR N.ESTACAO IS NULL "
            "THEN 1 ELSE 0 END "
            "FROM NF N WHERE N.SITUACAO IN (1, 3) AND EXISTS (SELECT 1 FROM NF_ENVIOS E WHERE "
            "E.ID_NF = N.ID AND E.RESULTADO = 0 AND COALESCE(E.TPEMIS, 1) <> 9) AND NOT EXISTS (SELECT 1 FROM "
            "NF_SUBSTITUICOES S WHERE S.ID_NF = N.ID AND S.SITUACAO = 0) AND (N.ESTACAO = :ESTACAO OR N.ESTACAO IS NULL OR NOT EXISTS "
            "(SELECT 1 FROM NF_ENVIOS E WHERE E.ID_NF = N.ID AND E.RESULTADO IN (0, 4) AND "
            "DATEDIFF(SECOND FROM COALESCE(E.TENTATIVA, E.REGISTRO) TO CURRENT_TIMESTAMP) <= :PRAZO)) ORDER BY N.ID"));
        db.Query.ParamByName(QStringLiteral("ESTACAO")).SetString(IdDaEstacao());
        db.Query.ParamByName(QStringLiteral("PRAZO")).SetInteger(prazoSegundos);
        db.Query.Open();
        for (; !db.Query.Eof(); db.Query.Next()) {
            TNFInterrompida n;
            n.IDNF = db.Query.Fields(0).AsInteger();
            n.NNF = db.Query.Fields(1).AsInteger();
            n.Modelo = db.Query.Fields(2).AsInteger();
            n.IDVenda = db.Query.Fields(3).AsInteger();
            n.DestaEstacao = db.Query.Fields(4).AsInteger() == 1;
            notas.push_back(n);
        }
        db.Query.Close();
        db.Conexao.Commit();
    } catch (const std::exception& e) {
        Falha(db, ClasseNFEnvioModel, QStringLiteral("NFsComEnvioInterrompido"), __LINE__,
              QStringLiteral("Erro ao ler as NF enviadas sem desfecho!"), e);
    }
    return notas;
}

TDonoNF DonoDaNF(int idNF)
{
    if (idNF <= 0) return TDonoNF::SemDona;
    TQuorDB db;
    try {
        db.Query.SetSQL(QStringLiteral("SELECT ESTACAO FROM NF WHERE ID = :ID"));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(idNF);
        db.Query.Open();
        const QString dona = db.Query.Eof() ? QString() : db.Query.Fields(0).AsString().trimmed();
        db.Query.Close();
        db.Conexao.Commit();
        if (dona.isEmpty()) return TDonoNF::SemDona;
        return dona == IdDaEstacao() ? TDonoNF::EstaEstacao : TDonoNF::OutraEstacao;
    } catch (const std::exception& e) {
        Falha(db, ClasseNFEnvioModel, QStringLiteral("DonoDaNF"), __LINE__,
              QStringLiteral("Erro ao ler a estação dona da NF!"), e);
    }
}

QString NomeDaEstacaoDonaDaNF(int idNF)
{
    if (idNF <= 0) return QString();
    TQuorDB db;
    try {
        db.Query.SetSQL(QStringLiteral("SELECT ESTACAO FROM NF WHERE ID = :ID"));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(idNF);
        db.Query.Open();
        const QString dona = db.Query.Eof() ? QString() : db.Query.Fields(0).AsString().trimmed();
        db.Query.Close();
        const QString nome = NomeDaEstacaoRegistrada(db, dona);
        db.Conexao.Commit();
        return nome.isEmpty() ? dona : nome;
    } catch (const std::exception& e) {
        Falha(db, ClasseNFEnvioModel, QStringLiteral("NomeDaEstacaoDonaDaNF"), __LINE__,
              QStringLiteral("Erro ao ler a estação dona da NF!"), e);
    }
}

bool AnotaSemDesfechoNaPosse(int idNF, const QString& xMotivo)
{
    if (idNF <= 0) return false;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    return RodaNoDiario(db, ClasseNFEnvioModel, QStringLiteral("AnotaSemDesfechoNaPosse"), __LINE__,
                        QStringLiteral("Erro ao gravar o motivo da NF sem desfecho!"), 0, [&] {
        q.SetSQL(QStringLiteral("UPDATE NF SET CSTAT = 0, XMOTIVO = :XMOTIVO WHERE ID = :ID AND SITUACAO = 1") +
                 DentroDaPosseNF() + QStringLiteral(" RETURNING ID"));
        q.ParamByName(QStringLiteral("POSSE")).SetString(PosseDestaEstacao());
        q.ParamByName(QStringLiteral("XMOTIVO")).SetString(xMotivo.trimmed().left(1020));
        q.ParamByName(QStringLiteral("ID")).SetInteger(idNF);
        const bool casou = CasouRetornando(q);
        db.Conexao.Commit();
        return int(casou);
    });
}

int SegundosParaRetomarNF(int idNF, int prazoSegundos)
{
    if (idNF <= 0) return 0;
    TQuorDB db;
    try {
        db.Query.SetSQL(QStringLiteral("SELECT MIN(DATEDIFF(SECOND FROM COALESCE(E.TENTATIVA, E.REGISTRO) TO "
                                       "CURRENT_TIMESTAMP)) FROM NF_ENVIOS E WHERE E.ID_NF = :ID AND E.RESULTADO IN (0, 4)"));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(idNF);
        db.Query.Open();
        const bool nenhuma = db.Query.Eof() || db.Query.Fields(0).IsNull();
        const qint64 passados = nenhuma ? qint64(prazoSegundos) : qint64(db.Query.Fields(0).AsInteger());
        db.Query.Close();
        db.Conexao.Commit();
        return int(std::max<qint64>(0, qint64(prazoSegundos) - passados));
    } catch (const std::exception& e) {
        Falha(db, ClasseNFEnvioModel, QStringLiteral("SegundosParaRetomarNF"), __LINE__,
              QStringLiteral("Erro ao ler a posse da transmissão da NF!"), e);
    }
}

bool LePosseNF(int idNF, TPosseNF& posse)
{
    posse = {};
    if (idNF <= 0) return false;
    TQuorDB db;
    try {
        TQuorQuery& q = db.Query;
        q.SetSQL(QStringLiteral("SELECT FIRST 1 N.NNF, COALESCE(E.POSSE, ''), DATEDIFF(SECOND FROM "
                                "COALESCE(E.TENTATIVA, E.REGISTRO) TO CURRENT_TIMESTAMP) FROM NF N INNER JOIN NF_ENVIOS "
                                "E ON E.ID_NF = N.ID AND E.RESULTADO IN (0, 4) WHERE N.ID = :ID AND N.SITUACAO = 1 "
                                "ORDER BY COALESCE(E.TENTATIVA, E.REGISTRO) DESC, E.ID DESC"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(idNF);
        q.Open();
        const bool achou = !q.Eof();
        QString gravada;
        if (achou) {
            posse.NNF = q.Fields(0).AsInteger();
            gravada = q.Fields(1).AsString().trimmed();
            posse.SegundosDesde = std::max<qint64>(0, q.Fields(2).AsInteger());
        }
        q.Close();
        const qsizetype barra = gravada.lastIndexOf(QLatin1Char('/'));
        posse.Estacao = barra > 0 ? gravada.left(barra) : gravada;
        posse.DestaEstacao = achou && posse.Estacao == IdDaEstacao();
        posse.DesteProcesso = achou && gravada == PosseDestaEstacao();
        if (achou && !posse.Estacao.isEmpty()) posse.NomeEstacao = NomeDaEstacaoRegistrada(db, posse.Estacao);
        if (posse.NomeEstacao.isEmpty()) posse.NomeEstacao = posse.Estacao;
        db.Conexao.Commit();
        return achou;
    } catch (const std::exception& e) {
        Falha(db, ClasseNFEnvioModel, QStringLiteral("LePosseNF"), __LINE__,
              QStringLiteral("Erro ao ler a posse da transmissão da NF!"), e);
    }
}

bool VoltaContingenciaNaoRecebida(int idNF)
{
    if (idNF <= 0) return false;
    TQuorDB db;
    try {
        db.Query.SetSQL(QStringLiteral(
            "UPDATE NF_ENVIOS SET RESULTADO = 4, CSTAT = NULL WHERE ID = (SELECT MAX(ID) FROM NF_ENVIOS WHERE ID_NF = "
            ":ID) AND TPEMIS = 9 AND RESULTADO = 3 AND CSTAT = 217 AND NOT EXISTS (SELECT 1 FROM NF_ENVIOS E WHERE "
            "E.ID_NF = :ID AND E.RESULTADO IN (0, 2, 4, 5))") +
            VersaoDentroDaPosse() + QStringLiteral(" RETURNING ID"));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(idNF);
        db.Query.ParamByName(QStringLiteral("POSSE")).SetString(PosseDestaEstacao());
        const bool voltou = CasouRetornando(db.Query);
        db.Conexao.Commit();
        return voltou;
    } catch (const std::exception& e) {
        Falha(db, ClasseNFEnvioModel, QStringLiteral("VoltaContingenciaNaoRecebida"), __LINE__,
              QStringLiteral("Erro ao devolver a NF em contingência para a fila de transmissão!"), e);
    }
}

std::vector<int> NFsAguardandoTransmissao()
{
    std::vector<int> ids;
    TQuorDB db;
    try {
        // "+ 0": o menor ID vem dos envios da NF (índice de ID_NF), sem andar
        // pela chave primária de NF_ENVIOS em ordem até achar um deles.
        db.Query.SetSQL(QStringLiteral("SELECT N.ID, (SELECT MIN(E.ID + 0) FROM NF_ENVIOS E WHERE ") + EnvioAguardando +
                        QStringLiteral(") AS PRIMEIRO") + NFsComEnvioAguardando + QStringLiteral(" ORDER BY 2"));
        db.Query.Open();
        for (; !db.Query.Eof(); db.Query.Next()) ids.push_back(db.Query.Fields(0).AsInteger());
        db.Query.Close();
        db.Conexao.Commit();
    } catch (const std::exception& e) {
        Falha(db, ClasseNFEnvioModel, QStringLiteral("NFsAguardandoTransmissao"), __LINE__,
              QStringLiteral("Erro ao ler as NF em contingência!"), e);
    }
    return ids;
}

void ResumoContingencia(int& quantas, qint64& segundosMaisAntiga)
{
    quantas = 0;
    segundosMaisAntiga = 0;
    TQuorDB db;
    try {
        db.Query.SetSQL(QStringLiteral("SELECT COUNT(*), DATEDIFF(SECOND FROM MIN(R.REGISTRO) TO CURRENT_TIMESTAMP) FROM "
                                       "(SELECT (SELECT MIN(E.REGISTRO) FROM NF_ENVIOS E WHERE ") +
                        EnvioAguardando + QStringLiteral(") AS REGISTRO") + NFsComEnvioAguardando + QStringLiteral(") R"));
        db.Query.Open();
        if (!db.Query.Eof()) {
            quantas = db.Query.Fields(0).AsInteger();
            segundosMaisAntiga = db.Query.Fields(1).IsNull() ? 0 : qint64(db.Query.Fields(1).AsInteger());
        }
        db.Query.Close();
        db.Conexao.Commit();
    } catch (const std::exception& e) {
        Falha(db, ClasseNFEnvioModel, QStringLiteral("ResumoContingencia"), __LINE__,
              QStringLiteral("Erro ao ler as NF em contingência!"), e);
    }
}

std::vector<TNFCeDaVendaEmRascunho> NFCeDasVendasEmRascunho(int pdv)
{
    std::vector<TNFCeDaVendaEmRascunho> lista;
    TQuorDB db;
    try {
        db.Query.SetSQL(QStringLiteral(
            "SELECT N.ID, N.NNF, N.ID_VENDA, COALESCE(N.XMOTIVO, '') FROM NF N JOIN VENDAS V ON V.ID = N.ID_VENDA "
            "JOIN ABERTURAS_CAIXAS A ON A.ID = V.ID_ABERTURA_CAIXA "
            "WHERE N.MODELO = 65 AND N.SITUACAO = 0 AND A.PDV = :PDV "
            "AND NOT EXISTS (SELECT 1 FROM NF_ENVIOS E WHERE E.ID_NF = N.ID) ORDER BY N.ID"));
        db.Query.ParamByName(QStringLiteral("PDV")).SetInteger(pdv);
        db.Query.Open();
        for (; !db.Query.Eof(); db.Query.Next())
            lista.push_back({db.Query.Fields(0).AsInteger(), db.Query.Fields(1).AsInteger(),
                             db.Query.Fields(2).AsInteger(), db.Query.Fields(3).AsString()});
        db.Query.Close();
        db.Conexao.Commit();
    } catch (const std::exception& e) {
        Falha(db, ClasseNFEnvioModel, QStringLiteral("NFCeDasVendasEmRascunho"), __LINE__,
              QStringLiteral("Erro ao ler as NFC-e das vendas em rascunho!"), e);
    }
    return lista;
}
