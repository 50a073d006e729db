// Tela 47 (documentos da SEFAZ) sobre o banco de teste: os 90 dias quando há
// nota esperando manifestação fora do mês, os botões pela linha, as marcas e
// o botão de busca preso à regra de uma consulta por hora.
#include "tests/purchases/ComprasTeste.h"

#include "widgets/libBotao.h"
#include "bridge/QuorDox.h"
#include "widgets/view.vendas_comum.h"
#include "platform/EstadosBR.h"
#include "purchases/model.dfe_distribuicao.h"
#include "purchases/view.dfe_distribuicao.h"

#include <QDateEdit>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

namespace d_fe_distribuicao_tela_test {

namespace {

class DFeTela : public TesteCompras {
protected:
    void SetUp() override
    {
        TesteCompras::SetUp();
        Dox = std::make_shared<TDoxTools>();
    }
    void TearDown() override
    {
        Dox.reset();
        TesteCompras::TearDown();
    }
    // Nota emitida há dias; o id.
    int Nota(int numero, int tipo, int manifestacao, int situacao, int diasAtras)
    {
        TQuorDB db;
        db.Query.SetSQL(QStringLiteral(
            "INSERT INTO DFE (SERVICO, NSU, TIPO, MODELO, CHAVE, RAZAO_EMIT, CNPJ_EMIT, DATA_EMISSAO, VNF, SITUACAO, "
            "MANIFESTACAO, XML, DATA_CADASTRO) VALUES (55, :NSU, :TIPO, 55, :CHAVE, 'FORNECEDOR', '45997418000153', "
            ":DATA, 10, :SITUACAO, :MANIF, '<x/>', CURRENT_DATE) RETURNING ID"));
        db.Query.ParamByName(QStringLiteral("NSU")).SetInt64(numero);
        db.Query.ParamByName(QStringLiteral("TIPO")).SetInteger(tipo);
        db.Query.ParamByName(QStringLiteral("CHAVE"))
            .SetString(QStringLiteral("3526034599741800015355001") + QString::number(numero).rightJustified(19, '0'));
        db.Query.ParamByName(QStringLiteral("DATA"))
            .SetDateTime(QDateTime(AgoraNaUF(Config->GetUF()).date().addDays(-diasAtras), QTime(10, 0)));
        db.Query.ParamByName(QStringLiteral("SITUACAO")).SetInteger(situacao);
        db.Query.ParamByName(QStringLiteral("MANIF")).SetInteger(manifestacao);
        db.Query.ExecSQL();
        const int id = db.Query.Fields(0).AsInteger();
        db.Conexao.Commit();
        return id;
    }
    static QString Habilitados(TDFeView& t)
    {
        QStringList l;
        for (TBotao* b : {t.btnCiencia, t.btnImportar, t.btnDanfe, t.btnConfirmar, t.btnRejeitar, t.btnExcluir,
                          t.btnBaixarXML, t.btnExportarSelecionada})
            if (b->isEnabled()) l << b->objectName().mid(3);
        return l.join(QLatin1Char(' '));
    }
    // A linha do id vira a atual (a lista relida guarda a posição).
    static void Posiciona(TDFeView& t, int id)
    {
        for (int l = 0; l < t.BufDados->rowCount(); ++l)
            if (VendasTela::Inteiro(t.BufDados, l, QStringLiteral("ID")) == id) VendasTela::PosicionaLinha(t.DBGridDados, l);
    }
};

} // namespace

TEST_F(DFeTela, NoventaDiasBotoesPelaLinhaEMarcas)
{
    const int cancelada = Nota(1, 2, 0, 3, 40);
    const int ciencia = Nota(2, 1, 210, 1, 50);
    const int nova = Nota(3, 1, 0, 1, 60);
    QWidget janela;
    TDFeView tela(&janela);
    tela.Iniciar();
    // Nada no mês, mas notas sem manifestação: a tela mostra os últimos 90 dias.
    EXPECT_EQ(tela.dtpInicio->date(), AgoraNaUF(Config->GetUF()).date().addDays(-90));
    ASSERT_EQ(tela.BufDados->rowCount(), 3);
    EXPECT_EQ(tela.LabelQtdReg->text(), QStringLiteral("3 documento(s) encontrado(s)"));

    const struct {
        int id;
        const char* botoes;
    } casos[] = {
        {cancelada, "Danfe Excluir ExportarSelecionada"},
        {ciencia, "Confirmar Rejeitar Excluir BaixarXML"},
        {nova, "Ciencia Confirmar Rejeitar Excluir"},
    };
    for (const auto& c : casos) {
        Posiciona(tela, c.id);
        ASSERT_EQ(tela.IDAtual(), c.id);
        EXPECT_EQ(Habilitados(tela), QString::fromUtf8(c.botoes)) << c.id;
    }

    // Marcas: sem marca vale a linha atual; com marcas, só as marcadas.
    EXPECT_EQ(tela.Marcados(), QStringList{QString::number(nova)});
    tela.MarcaLinha();
    Posiciona(tela, ciencia);
    tela.MarcaLinha();
    EXPECT_EQ(tela.LabelMarcados->text(), QStringLiteral("2"));
    QStringList marcados = tela.Marcados();
    marcados.sort();
    QStringList esperados{QString::number(ciencia), QString::number(nova)};
    esperados.sort();
    EXPECT_EQ(marcados, esperados);
    tela.MarcaLinha();
    EXPECT_EQ(tela.LabelMarcados->text(), QStringLiteral("1"));
}

// O documento da fila recusado na conferência aparece na lista como
// recusado, com o NSU e o motivo, e nenhum botão de nota vale para ele (nem o
// Excluir: o NSU dele não volta da SEFAZ).
TEST_F(DFeTela, RecusadoNaListaComOMotivoESemBotoes)
{
    const int nota = Nota(3, 1, 0, 1, 2);
    ASSERT_TRUE(NovoDFeModel()->adicionaRecusado(55, 4, QStringLiteral("o documento não é base64 válido"),
                                                 QStringLiteral("bm8gZ3ppcA==")));
    QWidget janela;
    TDFeView tela(&janela);
    tela.resize(1024, 600);
    tela.Iniciar();
    ASSERT_EQ(tela.BufDados->rowCount(), 2);
    const int recusado = int(banco.Inteiro(QStringLiteral("SELECT ID FROM DFE WHERE NSU = 4 AND TIPO = 5")));
    ASSERT_GT(recusado, 0);
    Posiciona(tela, recusado);
    ASSERT_EQ(tela.IDAtual(), recusado);
    EXPECT_EQ(Habilitados(tela), QString());
    const int linha = VendasTela::LinhaAtual(tela.DBGridDados);
    EXPECT_EQ(VendasTela::Texto(tela.BufDados, linha, QStringLiteral("DOCUMENTO")),
              QStringLiteral("NSU 4 recusado: o documento não é base64 válido"));
    EXPECT_EQ(VendasTela::Texto(tela.BufDados, linha, QStringLiteral("SITUACAO_DESCR")), QStringLiteral("Recusado"));
    EXPECT_TRUE(tela.LabelTitulo->text().contains(QStringLiteral("RECUSADO na conferência: o documento não é base64 "
                                                                 "válido")))
        << qPrintable(tela.LabelTitulo->text());
    // A nota ao lado segue com os botões dela.
    Posiciona(tela, nota);
    EXPECT_EQ(Habilitados(tela), QStringLiteral("Ciencia Confirmar Rejeitar Excluir"));
}

TEST_F(DFeTela, BuscaPresaARegraDaHora)
{
    banco.Executa(QStringLiteral("UPDATE DFE_NSU SET CSTAT_ULTIMA = 137, ULTNSU = 8, MAXNSU = 9, "
                                 "DATA_HORA_CONSULTA = DATEADD(-10 MINUTE TO CURRENT_TIMESTAMP) WHERE SERVICO = 55"));
    QWidget janela;
    TDFeView tela(&janela);
    tela.Iniciar();
    EXPECT_EQ(tela.LabelNSU->text(), QStringLiteral("8 de 9"));
    EXPECT_FALSE(tela.btnBuscar->isEnabled());
    EXPECT_FALSE(tela.LabelEspera->isHidden());
    EXPECT_TRUE(tela.LabelEspera->text().startsWith(QStringLiteral("Liberado às ")));
    EXPECT_TRUE(tela.TimerEspera->isActive());
    // F1 com o botão preso não pergunta nada.
    tela.btnBuscarClick();
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());

    // Passada a hora, a próxima batida do relógio devolve o botão.
    banco.Executa(QStringLiteral("UPDATE DFE_NSU SET DATA_HORA_CONSULTA = DATEADD(-61 MINUTE TO CURRENT_TIMESTAMP)"));
    tela.AtualizaNSU();
    EXPECT_TRUE(tela.btnBuscar->isEnabled());
    EXPECT_TRUE(tela.LabelEspera->isHidden());
    EXPECT_FALSE(tela.TimerEspera->isActive());

    // Sem linha, nenhum botão de linha; todos os botões recebem foco pelo teclado.
    EXPECT_EQ(Habilitados(tela), QString());
    for (TBotao* b : tela.findChildren<TBotao*>()) EXPECT_NE(b->focusPolicy(), Qt::NoFocus) << qPrintable(b->objectName());
}

}  // namespace d_fe_distribuicao_tela_test
