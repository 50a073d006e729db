#include "pos/model.abertura_caixa.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/model.auditoria.h"
#include "data/QuorDB.h"
#include "masterdata/model.cliente_fornecedor_comum.h"
#include "pos/model.caixa_movimento.h"
#include "pos/model.pos_comum.h"

#include <QStandardItemModel>
#include <QThread>

using namespace PosComum;

namespace {

// O ajuste do fundo de troco recusado porque o caixa não está mais aberto:
// fechado nesse meio (aqui ou em outra estação), com o que fazer.
QString TrocoSemCaixa(int id, const TCaixaFechado& fechado)
{
    if (!fechado.Fechado())
        return QStringLiteral("A abertura de caixa Nº %1 não está aberta: o ajuste do fundo de troco não foi "
                              "gravado.\r\nAtualize a tela do caixa e confira.")
            .arg(id);
    return QStringLiteral("Um fechamento aconteceu: o %1, não está mais aberto, e o ajuste do fundo de troco não foi "
                          "gravado (o fechamento conferiu o troco que havia).\r\nAbra o caixa do terminal e ajuste "
                          "o troco no caixa novo (T - Troco, na tela do caixa).")
        .arg(fechado.Texto());
}

const QString ClasseAberturaCaixaModel = QStringLiteral("TAberturaCaixaModel");

bool Aviso(const QString& metodo, int linha, const QString& texto)
{
    Tools->Aviso(Local(ClasseAberturaCaixaModel, metodo, linha), texto);
    return false;
}

// Tentativas de pegar a trava da abertura quando outro terminal a segura.
constexpr int TentativasTrava = 60;
constexpr int EsperaTravaMs = 50;

} // namespace

int TAberturaCaixaModel::Quantidade()
{
    TQuorDB db;
    db.OpenSQL(QStringLiteral("SELECT COUNT(ID) T FROM ABERTURAS_CAIXAS"));
    return db.Query.FieldByName(QStringLiteral("T")).AsInteger();
}

int TAberturaCaixaModel::CaixaAbertoDoPDV(int pdv)
{
    TQuorDB db;
    const int id = CaixaAbertoDoPDVNaTransacao(db, pdv);
    try {
        TTransacao transacao(db);
        transacao.Confirma();
        return id;
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseAberturaCaixaModel, QStringLiteral("CaixaAbertoDoPDV"), __LINE__,
              QStringLiteral("Erro ao verificar o caixa aberto do terminal!"), TextoErro(e));
    }
}

int CaixaAbertoDoPDVNaTransacao(TQuorDB& db, int pdv, bool* travado)
{
    try {
        TTransacao transacao = TTransacao::Emprestada(db);
        const int id = travado ? PosComum::CaixaAbertoDoPDVTravado(db, pdv, *travado) : PosComum::CaixaAbertoDoPDV(db, pdv);
        transacao.Confirma();
        return id;
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseAberturaCaixaModel, QStringLiteral("CaixaAbertoDoPDV"), __LINE__,
              QStringLiteral("Erro ao verificar o caixa aberto do terminal!"), TextoErro(e));
    }
}

bool TAberturaCaixaModel::Abrir(int pdv, Currency troco, int& id)
{
    id = 0;
    if (troco < Currency())
        return Aviso(QStringLiteral("Abrir"), __LINE__, QStringLiteral("Informe um valor de troco maior ou igual a zero!"));

    // A procura do caixa aberto e a inclusão são uma transação só, feita sob
    // uma trava no banco (a linha fixa 1 de TIPOS_VENDA, que ninguém altera):
    // dois terminais com o mesmo número abrindo juntos não abrem dois caixas.
    for (int tentativa = 1;; ++tentativa) {
        TQuorDB db;
        TQuorQuery& q = db.Query;
        try {
            TTransacao transacao(db);
            q.SetSQL(QStringLiteral("SELECT ID FROM TIPOS_VENDA WHERE ID = 1 WITH LOCK"));
            q.Open();
            q.Close();
            if (PosComum::CaixaAbertoDoPDV(db, pdv) > 0) {
                transacao.Desfaz();
                return Aviso(QStringLiteral("Abrir"), __LINE__,
                             QStringLiteral("Já existe um caixa aberto no terminal (PDV %1)!").arg(pdv));
            }
            q.SetSQL(QStringLiteral(
                "INSERT INTO ABERTURAS_CAIXAS\n"
                "  (ID_USUARIO, PDV, DATA_ABERTURA, HORA_ABERTURA, TROCO, RECEITAS, DESPESAS, EM_CAIXA, ABERTO)\n"
                "VALUES\n"
                "  (:ID_USUARIO, :PDV, :DATA_ABERTURA, :HORA_ABERTURA, :TROCO, 0, 0, :TROCO, TRUE)\n"
                "RETURNING(ID)"));
            q.ParamByName(QStringLiteral("ID_USUARIO")).SetInteger(Config->GetUsuarioID());
            q.ParamByName(QStringLiteral("PDV")).SetInteger(pdv);
            PoeAgoraDoCaixa(q, QStringLiteral("DATA_ABERTURA"), QStringLiteral("HORA_ABERTURA"));
            q.ParamByName(QStringLiteral("TROCO")).SetCurrency(troco);
            q.Open();
            const int novo = q.Fields(0).AsInteger();
            transacao.Confirma();
            id = novo;
            return true;
        } catch (const std::exception& e) {
            if (TQuorDB::ConflitoDeBloqueio(e) && tentativa < TentativasTrava) {
                QThread::msleep(EsperaTravaMs);
                continue;
            }
            LancaErroMetodo(ClasseAberturaCaixaModel, QStringLiteral("Abrir"), __LINE__, QStringLiteral("Erro ao abrir o caixa!"), TextoErro(e));
        }
    }
}

bool TAberturaCaixaModel::Fechar(int id, Currency receitas, Currency despesas, Currency emCaixa)
{
    if (id <= 0)
        return Aviso(QStringLiteral("Fechar"), __LINE__, QStringLiteral("Informe a abertura de caixa a ser fechada!"));
    // O caixa é travado antes de somar: um pagamento, uma venda, uma despesa
    // ou uma sangria dele sendo gravados em outra estação (que travam a mesma
    // linha) terminam antes, e a soma os vê; os que chegam depois encontram o
    // caixa fechado. O conflito com eles repete o fechamento inteiro.
    enum class TResultado { Fechado, JaFechado, Mudou };
    TResultado resultado = TResultado::Fechado;
    TTotaisCaixa agora;
    TEsperaConflito espera;
    for (;;) {
        TQuorDB db;
        TQuorQuery& q = db.Query;
        try {
            TTransacao transacao(db);
            if (!TravaCaixa(db, id)) {
                transacao.Desfaz();
                resultado = TResultado::JaFechado;
                break;
            }
            // Os totais de agora, com as regras da tela, na transação que
            // travou o caixa: o que fica gravado é o que as linhas somam.
            agora = TotaisCaixa(id, &db);
            if (agora.Receitas - agora.Estornos != receitas || agora.Despesas != despesas ||
                agora.EmCaixa() != emCaixa) {
                transacao.Desfaz();
                resultado = TResultado::Mudou;
                break;
            }
            q.SetSQL(QStringLiteral("UPDATE ABERTURAS_CAIXAS SET\n"
                                    "  DATA_FECHAMENTO = :DATA_FECHAMENTO, HORA_FECHAMENTO = :HORA_FECHAMENTO,\n"
                                    "  RECEITAS = :RECEITAS, DESPESAS = :DESPESAS, EM_CAIXA = :EM_CAIXA, ABERTO = FALSE\n"
                                    "WHERE ID = :ID AND ABERTO = TRUE\n"
                                    "RETURNING ID"));
            PoeAgoraDoCaixa(q, QStringLiteral("DATA_FECHAMENTO"), QStringLiteral("HORA_FECHAMENTO"));
            q.ParamByName(QStringLiteral("RECEITAS")).SetCurrency(receitas);
            q.ParamByName(QStringLiteral("DESPESAS")).SetCurrency(despesas);
            q.ParamByName(QStringLiteral("EM_CAIXA")).SetCurrency(emCaixa);
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.ExecSQL();
            // Um UPDATE ... RETURNING sem linha devolve NULL.
            const bool fechou = !q.IsEmpty() && !q.Fields(0).IsNull();
            q.Close();
            transacao.Confirma();
            resultado = fechou ? TResultado::Fechado : TResultado::JaFechado;
            break;
        } catch (const std::exception& e) {
            if (!espera.TentaDeNovo(e))
                LancaErroMetodo(ClasseAberturaCaixaModel, QStringLiteral("Fechar"), __LINE__,
                                QStringLiteral("Erro ao fechar o caixa!"), TextoErro(e));
        }
        espera.Pausa();
    }
    // Caixa já fechado (aqui ou em outro terminal): nada foi gravado, e a
    // tela não pode dizer que fechou nem imprimir totais que não existem.
    if (resultado == TResultado::JaFechado)
        return Aviso(QStringLiteral("Fechar"), __LINE__,
                     QStringLiteral("A abertura de caixa Nº %1 não está aberta: o caixa já foi fechado.").arg(id));
    // Algo do caixa mudou depois que a tela leu os totais (outra estação ou
    // outra tela lançou, excluiu ou restaurou): o caixa não fecha com valores
    // que o operador não viu.
    if (resultado == TResultado::Mudou)
        return Aviso(QStringLiteral("Fechar"), __LINE__,
                     QStringLiteral("O caixa Nº %1 mudou enquanto a tela estava aberta (um pagamento, uma venda, o "
                                    "estorno de uma venda, uma despesa, uma sangria ou o troco foi lançado, excluído "
                                    "ou restaurado): o caixa NÃO "
                                    "foi fechado.\r\n"
                                    "Agora: Receitas R$ %2, Estornos R$ %3, Despesas R$ %4, Sangrias R$ %5, Troco R$ %6, "
                                    "Em caixa R$ %7 (a tela mostrava Em caixa R$ %8).\r\n"
                                    "A tela foi atualizada: confira os valores e feche o caixa de novo.")
                         .arg(id)
                         .arg(agora.Receitas.ParaTextoBR(), agora.Estornos.ParaTextoBR(), agora.Despesas.ParaTextoBR(),
                              agora.Sangrias.ParaTextoBR(), agora.Troco.ParaTextoBR(), agora.EmCaixa().ParaTextoBR(),
                              emCaixa.ParaTextoBR()));
    return true;
}

bool TAberturaCaixaModel::AjustarTroco(int id, Currency valor, const QString& justificativa)
{
    const QString metodo = QStringLiteral("AjustarTroco");
    if (id <= 0) return Aviso(metodo, __LINE__, QStringLiteral("Informe a abertura de caixa a ser ajustada!"));
    if (valor.EhZero())
        return Aviso(metodo, __LINE__, QStringLiteral("Informe um valor diferente de zero para ajustar o troco!"));
    const QString motivo = justificativa.trimmed();
    if (valor < Currency() && motivo.isEmpty())
        return Aviso(metodo, __LINE__, QStringLiteral("Informe a justificativa para retirar troco do caixa!"));

    Currency antigo;
    Currency novo;
    int pdv = 0;
    {
        TQuorDB db;
        TQuorQuery& q = db.Query;
        try {
            TTransacao transacao(db);
            // O troco conta no caixa como as outras entradas: o ajuste passa pela
            // mesma trava do caixa aberto. Um fechamento em curso em outra
            // estação segura o caixa por instantes: o ajuste espera por ele (e
            // então encontra o caixa fechado), como espera no UPDATE abaixo.
            TCaixaFechado fechado;
            if (!TravaCaixaEsperando(db, id, &fechado)) {
                transacao.Desfaz();
                return Aviso(metodo, __LINE__, TrocoSemCaixa(id, fechado));
            }
            q.SetSQL(QStringLiteral("SELECT COALESCE(TROCO, 0) AS TROCO, PDV FROM ABERTURAS_CAIXAS\n"
                                    "WHERE ID = :ID AND ABERTO = TRUE"));
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.Open();
            if (q.IsEmpty()) {
                q.Close();
                transacao.Desfaz();
                return Aviso(metodo, __LINE__, TrocoSemCaixa(id, TCaixaFechado()));
            }
            antigo = q.FieldByName(QStringLiteral("TROCO")).AsCurrency();
            pdv = q.FieldByName(QStringLiteral("PDV")).AsInteger();
            q.Close();
            novo = antigo + valor;
            if (novo < Currency()) {
                transacao.Desfaz();
                return Aviso(metodo, __LINE__,
                             QStringLiteral("O fundo de troco é de R$ %1: não é possível retirar R$ %2.\r\n"
                                            "Para tirar dinheiro das vendas use a Sangria.")
                                 .arg(antigo.ParaTextoBR(), (-valor).ParaTextoBR()));
            }
            // A soma é feita pelo banco, com a condição de não ficar negativo:
            // dois ajustes ao mesmo tempo não se perdem.
            q.SetSQL(QStringLiteral("UPDATE ABERTURAS_CAIXAS SET\n"
                                    "  TROCO = COALESCE(TROCO, 0) + :VALOR, EM_CAIXA = COALESCE(EM_CAIXA, 0) + :VALOR\n"
                                    "WHERE ID = :ID AND ABERTO = TRUE AND COALESCE(TROCO, 0) + :VALOR >= 0\n"
                                    "RETURNING TROCO"));
            q.ParamByName(QStringLiteral("VALOR")).SetCurrency(valor);
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            // A linha do caixa fica presa por instantes enquanto outra estação
            // grava um pagamento, uma despesa ou uma sangria dele: o ajuste
            // espera por ela.
            q.ExecSQLRelativo();
            const bool gravou = !q.IsEmpty() && !q.Fields(0).IsNull();
            if (gravou) {
                novo = q.Fields(0).AsCurrency();
                antigo = novo - valor;
            }
            q.Close();
            transacao.Confirma();
            if (!gravou)
                return Aviso(metodo, __LINE__, TrocoSemCaixa(id, TCaixaFechado()));
        } catch (const std::exception& e) {
            LancaErroMetodo(ClasseAberturaCaixaModel, metodo, __LINE__, QStringLiteral("Erro ao ajustar o fundo de troco do caixa!"), TextoErro(e));
        }
    }
    QString identificacao = QStringLiteral("%1 de R$ %2 no fundo de troco - Abertura Nº %3 (PDV %4)")
                                .arg(valor > Currency() ? QStringLiteral("ACRÉSCIMO") : QStringLiteral("RETIRADA"),
                                     (valor < Currency() ? -valor : valor).ParaTextoBR())
                                .arg(id)
                                .arg(pdv);
    if (!motivo.isEmpty()) identificacao += QStringLiteral(" - Justificativa: ") + motivo;
    NovoAuditoriaModel()->registra(QStringLiteral("ABERTURAS_CAIXAS"), QStringLiteral("TROCO"), antigo.ParaTextoBR(),
                                   novo.ParaTextoBR(), identificacao);
    return true;
}

void TAberturaCaixaModel::dadosAbertura(QStandardItemModel& dados, int id)
{
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("SELECT A.ID, A.PDV, U.NOME AS OPERADOR,\n"
                                "       A.DATA_ABERTURA, A.HORA_ABERTURA,\n"
                                "       A.DATA_FECHAMENTO, A.HORA_FECHAMENTO, A.ABERTO,\n"
                                "       COALESCE(A.TROCO, 0) AS TROCO,\n"
                                "       COALESCE(A.RECEITAS, 0) AS RECEITAS,\n"
                                "       COALESCE(A.DESPESAS, 0) AS DESPESAS,\n"
                                "       COALESCE(A.EM_CAIXA, 0) AS EM_CAIXA\n"
                                "FROM ABERTURAS_CAIXAS A\n"
                                "LEFT JOIN USUARIOS U ON U.ID = A.ID_USUARIO\n"
                                "WHERE A.ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseAberturaCaixaModel, QStringLiteral("dadosAbertura"), __LINE__,
              QStringLiteral("Erro ao buscar os dados da abertura de caixa!"), TextoErro(e));
    }
}

std::shared_ptr<IAberturaCaixaModel> NovoAberturaCaixaModel()
{
    return NovaInstancia<IAberturaCaixaModel, TAberturaCaixaModel>();
}
