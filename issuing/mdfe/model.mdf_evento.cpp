#include "issuing/mdfe/model.mdf_evento.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"
#include "issuing/nfe/model.nf_comum.h"
#include "masterdata/model.cliente_fornecedor_comum.h"
#include "platform/EstadosBR.h"
#include "data/QuorConfigPapel.h"

#include <QStandardItemModel>

using NFComum::Falha;

namespace {

const QString ClasseEvento = QStringLiteral("TMDFEventoModel");

void Aviso(const QString& metodo, int linha, const QString& mensagem)
{
    NFComum::AvisoNF(ClasseEvento, metodo, linha, mensagem);
}

void TextoOuNulo(TQuorQuery& q, const QString& nome, const QString& original, const QString& valor)
{
    if (original.trimmed().isEmpty()) q.ParamByName(nome).Clear();
    else q.ParamByName(nome).SetString(valor);
}

// Agora no relógio do estado da empresa (a máquina pode estar em outro fuso).
QDateTime AgoraNoEstado()
{
    // Configurações que a função lê (dados da empresa); encobre o Config global.
    const TConfigPapeis<IConfigEmpresa> Config;
    const QDateTime local = DataHoraNaUF(Config ? Config->GetUF() : QString(), QDateTime::currentDateTimeUtc());
    return QDateTime(local.date(), local.time());
}

class TMDFEventoModel final : public IMDFEventoModel {
public:
    bool adiciona(int idMDF, int tipo, int sequencia, const QDateTime& momento, int tpAmb, const QString& chave,
                  const QString& descricao, const QString& protocolo, int cStat, const QString& motivo,
                  const QString& xml) override;
    void get(QStandardItemModel& dados, int idMDF) override;
    int proximaSequencia(int idMDF, int tipo) override;
    QString xml(int id) override;
    bool existe(int idMDF, int tipo, int sequencia) override;
};

bool TMDFEventoModel::adiciona(int idMDF, int tipo, int sequencia, const QDateTime& momento, int tpAmb,
                               const QString& chave, const QString& descricao, const QString& protocolo, int cStat,
                               const QString& motivo, const QString& xml)
{
    if (tipo < 1) {
        Aviso(QStringLiteral("adiciona"), __LINE__, QStringLiteral("Informe o tipo do evento do MDF-e!"));
        return false;
    }
    if (idMDF < 1) {
        Aviso(QStringLiteral("adiciona"), __LINE__, QStringLiteral("Informe o MDF-e do evento!"));
        return false;
    }
    TQuorDB db;
    try {
        TQuorQuery& q = db.Query;
        q.ClearSQL();
        q.AddSQL(QStringLiteral("INSERT INTO MDFE_EVENTOS"));
        q.AddSQL(QStringLiteral("  (ID_MDFE, TIPO, SEQUENCIA, DATA_HORA, TPAMB, CHAVE, DESCR, NPROT, CSTAT, XMOTIVO, XML)"));
        q.AddSQL(QStringLiteral("VALUES"));
        q.AddSQL(QStringLiteral(
            "  (:ID_MDFE, :TIPO, :SEQUENCIA, :DATA_HORA, :TPAMB, :CHAVE, :DESCR, :NPROT, :CSTAT, :XMOTIVO, :XML)"));
        q.ParamByName(QStringLiteral("ID_MDFE")).SetInteger(idMDF);
        q.ParamByName(QStringLiteral("TIPO")).SetInteger(tipo);
        if (sequencia > 0) q.ParamByName(QStringLiteral("SEQUENCIA")).SetInteger(sequencia);
        else q.ParamByName(QStringLiteral("SEQUENCIA")).Clear();
        q.ParamByName(QStringLiteral("DATA_HORA")).SetDateTime(momento.isValid() ? momento : AgoraNoEstado());
        q.ParamByName(QStringLiteral("TPAMB")).SetInteger(tpAmb);
        TextoOuNulo(q, QStringLiteral("CHAVE"), chave, Tools->LimpaDoc(chave).left(44));
        TextoOuNulo(q, QStringLiteral("DESCR"), descricao, Tools->LimpaTexto(descricao, true, 1000));
        TextoOuNulo(q, QStringLiteral("NPROT"), protocolo, Tools->SoNumeros(protocolo, true).left(60));
        q.ParamByName(QStringLiteral("CSTAT")).SetInteger(cStat);
        TextoOuNulo(q, QStringLiteral("XMOTIVO"), motivo, Tools->LimpaTexto(motivo, true, 255));
        TextoOuNulo(q, QStringLiteral("XML"), xml, xml);
        q.ExecSQL();
        db.Conexao.Commit();
        return true;
    } catch (const std::exception& e) {
        Falha(db, ClasseEvento, QStringLiteral("adiciona"), __LINE__, QStringLiteral("Erro ao gravar o evento do MDF-e!"),
              e);
    }
}

void TMDFEventoModel::get(QStandardItemModel& dados, int idMDF)
{
    TQuorDB db;
    try {
        TQuorQuery& q = db.Query;
        q.ClearSQL();
        q.AddSQL(QStringLiteral("SELECT E.ID, E.DATA_HORA, E.TIPO,"));
        q.AddSQL(QStringLiteral("       TRIM(CAST(CASE E.TIPO"));
        q.AddSQL(QStringLiteral("              WHEN 1 THEN 'Cancelamento'"));
        q.AddSQL(QStringLiteral("              WHEN 2 THEN 'Encerramento'"));
        q.AddSQL(QStringLiteral("              ELSE '-'"));
        q.AddSQL(QStringLiteral("            END AS VARCHAR(30))) AS TIPO_DESCR,"));
        q.AddSQL(QStringLiteral("       E.SEQUENCIA, E.CHAVE, E.DESCR, E.NPROT, E.CSTAT, E.XMOTIVO"));
        q.AddSQL(QStringLiteral("FROM MDFE_EVENTOS E"));
        q.AddSQL(QStringLiteral("WHERE E.ID_MDFE = :IDMDFE"));
        q.AddSQL(QStringLiteral("ORDER BY E.DATA_HORA DESC, E.ID DESC"));
        q.ParamByName(QStringLiteral("IDMDFE")).SetInteger(idMDF);
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
    } catch (const std::exception& e) {
        Falha(db, ClasseEvento, QStringLiteral("get"), __LINE__, QStringLiteral("Erro ao listar os eventos do MDF-e!"), e);
    }
}

int TMDFEventoModel::proximaSequencia(int idMDF, int tipo)
{
    if (idMDF < 1 || tipo < 1) return 1;
    TQuorDB db;
    try {
        TQuorQuery& q = db.Query;
        q.ClearSQL();
        q.AddSQL(QStringLiteral("SELECT COALESCE(MAX(E.SEQUENCIA), 0) AS ULTIMA"));
        q.AddSQL(QStringLiteral("FROM MDFE_EVENTOS E"));
        q.AddSQL(QStringLiteral("WHERE E.ID_MDFE = :IDMDFE AND E.TIPO = :TIPO"));
        q.ParamByName(QStringLiteral("IDMDFE")).SetInteger(idMDF);
        q.ParamByName(QStringLiteral("TIPO")).SetInteger(tipo);
        q.Open();
        return q.Fields(0).AsInteger() + 1;
    } catch (const std::exception& e) {
        Falha(db, ClasseEvento, QStringLiteral("proximaSequencia"), __LINE__,
              QStringLiteral("Erro ao apurar a sequência do evento do MDF-e!"), e);
    }
}

QString TMDFEventoModel::xml(int id)
{
    if (id < 1) return QString();
    TQuorDB db;
    try {
        TQuorQuery& q = db.Query;
        q.SetSQL(QStringLiteral("SELECT E.XML FROM MDFE_EVENTOS E WHERE E.ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
        return q.Eof() ? QString() : q.Fields(0).AsString();
    } catch (const std::exception& e) {
        Falha(db, ClasseEvento, QStringLiteral("xml"), __LINE__, QStringLiteral("Erro ao ler o XML do evento do MDF-e!"),
              e);
    }
}

bool TMDFEventoModel::existe(int idMDF, int tipo, int sequencia)
{
    if (idMDF < 1 || tipo < 1) return false;
    TQuorDB db;
    try {
        TQuorQuery& q = db.Query;
        q.ClearSQL();
        q.AddSQL(QStringLiteral("SELECT E.ID FROM MDFE_EVENTOS E"));
        q.AddSQL(QStringLiteral("WHERE E.ID_MDFE = :IDMDFE AND E.TIPO = :TIPO AND COALESCE(E.SEQUENCIA, 0) = :SEQ"));
        q.ParamByName(QStringLiteral("IDMDFE")).SetInteger(idMDF);
        q.ParamByName(QStringLiteral("TIPO")).SetInteger(tipo);
        q.ParamByName(QStringLiteral("SEQ")).SetInteger(sequencia);
        q.Open();
        return !q.Eof();
    } catch (const std::exception& e) {
        Falha(db, ClasseEvento, QStringLiteral("existe"), __LINE__, QStringLiteral("Erro ao conferir o evento do MDF-e!"),
              e);
    }
}

} // namespace

std::shared_ptr<IMDFEventoModel> NovoMDFEventoModel()
{
    return std::make_shared<TMDFEventoModel>();
}
