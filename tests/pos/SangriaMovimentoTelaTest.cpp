// Telas de sangrias (18) e de movimento e fechamento do caixa (25 e 26),
// dirigidas pelo teclado.
#include "pos/view.balanco.h"
#include "pos/view.caixa_movimento.h"
#include "pos/view.sangria.h"
#include "pos/dbo.despesa.h"
#include "pos/dbo.sangria.h"
#include "pos/model.despesa.h"
#include "pos/model.pagamento.h"
#include "pos/model.sangria.h"
#include "tests/pos/CaixaTelasTeste.h"
#include "tests/pos/ValorTeste.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>

#include <functional>

namespace sangria_movimento_tela_test {

namespace {

class SangriaMovimentoTela : public TesteTelasCaixa {
protected:
    int caixa = 0;
    void SetUp() override
    {
        TesteTelasCaixa::SetUp();
        caixa = AbreCaixa(3, C("50"));
    }
    int Venda()
    {
        return Insere(QStringLiteral("INSERT INTO VENDAS (ID_CLIENTE, ID_USUARIO, ID_TIPO_VENDA, ID_ABERTURA_CAIXA, "
                                     "DATA, HORA, ATIVO, PAGA) VALUES (1, 1, 1, %1, CURRENT_DATE, CURRENT_TIME, TRUE, "
                                     "TRUE) RETURNING ID")
                          .arg(caixa));
    }
    void Pagamento(int venda, int forma, const char* valor)
    {
        Insere(QStringLiteral("INSERT INTO PAGAMENTOS (ID_VENDA, ID_ABERTURA_CAIXA, ID_FORMA_PAGAMENTO, ID_USUARIO, "
                              "VALOR, MULTA, JUROS, TROCO, DATA, HORA, ATIVO) VALUES (%1, %2, %3, 1, %4, 0, 0, 0, "
                              "CURRENT_DATE, CURRENT_TIME, TRUE) RETURNING ID")
                   .arg(venda)
                   .arg(caixa)
                   .arg(forma)
                   .arg(QString::fromUtf8(valor)));
    }
};

TEST_F(SangriaMovimentoTela, SangriaNovaEditadaExcluidaERestaurada)
{
    janela->TelaVoltar = TTelaId::Caixa;
    auto* t = Abre<TSangriaView>(TTelaId::Sangrias);
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->btnEditar->isEnabled());
    EXPECT_FALSE(t->btnSalvar->isEnabled());

    Tecla(Qt::Key_F1);
    EXPECT_TRUE(t->EditDescr->hasFocus());
    EXPECT_EQ(t->EditValor->text(), "0,00");
    Tecla(Qt::Key_F3); // descrição vazia
    EXPECT_EQ(dialogos.Mensagens(), QStringList{"Informe a descrição da sangria!"});
    t->EditDescr->setText("deposito no banco");
    t->EditValor->setText("50,00");
    Tecla(Qt::Key_F3);
    EXPECT_EQ(Linhas("SELECT DESCR, VALOR, ATIVO FROM SANGRIAS"), QStringList{"DEPOSITO NO BANCO|50|true"});
    const int id = banco.Inteiro("SELECT MAX(ID) FROM SANGRIAS");
    EXPECT_TRUE(impresso->contains("SANGRIA"));
    EXPECT_TRUE(impresso->contains("Retiramos a quantia de"));
    EXPECT_EQ(Auditoria().last(), QStringLiteral("SANGRIAS|CRIAÇÃO|\u2014|R$ 50,00|CRIAÇÃO de sangria (ID %1): "
                                                 "DEPOSITO NO BANCO, valor R$ 50,00")
                                      .arg(id));
    EXPECT_TRUE(t->btnEditar->isEnabled());
    EXPECT_FALSE(t->btnSalvar->isEnabled());

    // Edição pede justificativa; cancelada, nada muda.
    Tecla(Qt::Key_F2);
    t->EditValor->setText("60,00");
    dialogos.Cancela(TTipoDialogo::InputTexto);
    Tecla(Qt::Key_F3);
    EXPECT_EQ(Linhas("SELECT VALOR FROM SANGRIAS"), QStringList{"50"});
    dialogos.RespondeTexto("VALOR ERRADO");
    Tecla(Qt::Key_F3);
    EXPECT_EQ(Linhas("SELECT DESCR, VALOR FROM SANGRIAS"), QStringList{"DEPOSITO NO BANCO|60"});
    EXPECT_EQ(Auditoria().last(),
              QStringLiteral("SANGRIAS|EDIÇÃO|DEPOSITO NO BANCO / R$ 50,00|DEPOSITO NO BANCO / R$ 60,00|EDIÇÃO da "
                             "sangria (ID %1) - Justificativa: VALOR ERRADO")
                  .arg(id));

    // Excluir passa para a lista de inativas; lá o botão é "Restaurar".
    dialogos.RespondeTexto("LANCADA POR ENGANO");
    Tecla(Qt::Key_F5);
    EXPECT_EQ(Linhas("SELECT ATIVO FROM SANGRIAS"), QStringList{"false"});
    EXPECT_EQ(Auditoria().last(), QStringLiteral("SANGRIAS|ATIVO|SIM|NÃO|EXCLUSÃO da sangria DEPOSITO NO BANCO (ID %1), "
                                                 "valor R$ 60,00 - Justificativa: LANCADA POR ENGANO")
                                      .arg(id));
    EXPECT_FALSE(t->btnExcluir->isEnabled());
    t->CheckBoxAtivos->setChecked(false);
    EXPECT_EQ(t->btnExcluir->Caption(), "Restaurar");
    dialogos.RespondeTexto("ERA VALIDA");
    Tecla(Qt::Key_F5);
    EXPECT_EQ(Linhas("SELECT ATIVO FROM SANGRIAS"), QStringList{"true"});

    // Esc editando cancela; navegando, volta ao caixa.
    Tecla(Qt::Key_F1);
    Tecla(Qt::Key_Escape);
    EXPECT_FALSE(t->btnSalvar->isEnabled());
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::Sangrias);
    QTest::qWait(750); // o botão ignora um segundo clique logo depois do primeiro
    Tecla(Qt::Key_Escape);
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::Caixa);
}

// Gravada a sangria, o Enter que o caixa ainda aperta não abre a exclusão
// da linha que acabou de ser salva.
TEST_F(SangriaMovimentoTela, EnterDepoisDeSalvarNaoAbreAExclusao)
{
    auto* t = Abre<TSangriaView>(TTelaId::Sangrias);
    ASSERT_TRUE(t);
    Tecla(Qt::Key_F1);
    t->EditDescr->setText("troco do dia");
    Tecla(Qt::Key_Return);
    EXPECT_TRUE(t->EditValor->hasFocus());
    t->EditValor->setText("20,00");
    Tecla(Qt::Key_F3);
    ASSERT_EQ(Linhas("SELECT DESCR, VALOR, ATIVO FROM SANGRIAS"), QStringList{"TROCO DO DIA|20|true"});
    dialogos.Limpa();
    QTest::qWait(750); // o botão ignora um segundo clique logo depois do primeiro
    Tecla(Qt::Key_Return);
    Processa();
    EXPECT_TRUE(dialogos.DoTipo(TTipoDialogo::InputTexto).isEmpty()) << dialogos.Ultimo().Titulo.toStdString();
    EXPECT_EQ(Linhas("SELECT DESCR, VALOR, ATIVO FROM SANGRIAS"), QStringList{"TROCO DO DIA|20|true"});
    EXPECT_FALSE(t->btnSalvar->isEnabled());

    // Com o clique no Salvar (o foco vai ao botão, que se apaga ao gravar), o
    // Enter seguinte também não abre a exclusão.
    Tecla(Qt::Key_F1);
    t->EditDescr->setText("troco da tarde");
    Tecla(Qt::Key_Return);
    t->EditValor->setText("30,00");
    QTest::mouseClick(t->btnSalvar, Qt::LeftButton);
    Processa();
    ASSERT_EQ(Linhas("SELECT DESCR, VALOR, ATIVO FROM SANGRIAS ORDER BY ID"),
              (QStringList{"TROCO DO DIA|20|true", "TROCO DA TARDE|30|true"}));
    dialogos.Limpa();
    QTest::qWait(750);
    Tecla(Qt::Key_Return);
    Processa();
    EXPECT_TRUE(dialogos.DoTipo(TTipoDialogo::InputTexto).isEmpty()) << dialogos.Ultimo().Titulo.toStdString();
    EXPECT_EQ(Linhas("SELECT DESCR, VALOR, ATIVO FROM SANGRIAS ORDER BY ID"),
              (QStringList{"TROCO DO DIA|20|true", "TROCO DA TARDE|30|true"}));
}

TEST_F(SangriaMovimentoTela, MovimentoFiltraPorFormaEFechamentoGravaOsTotais)
{
    const int venda = Venda();
    Pagamento(venda, 1, "450");
    Pagamento(venda, 3, "50");
    Pagamento(venda, 1, "-20");
    Insere(QStringLiteral("INSERT INTO DESPESAS (ID_GRUPO, ID_ABERTURA_CAIXA, ID_USUARIO, DESCR, VALOR, DATA, HORA, "
                          "ATIVO) VALUES (1, %1, 1, 'GAS', 30, CURRENT_DATE, CURRENT_TIME, TRUE) RETURNING ID")
               .arg(caixa));
    Insere(QStringLiteral("INSERT INTO SANGRIAS (ID_USUARIO, ID_ABERTURA_CAIXA, DESCR, VALOR, DATA, HORA, ATIVO) "
                          "VALUES (1, %1, 'BANCO', 100, CURRENT_DATE, CURRENT_TIME, TRUE) RETURNING ID")
               .arg(caixa));

    const QString PorForma =
        QStringLiteral("Recebido por forma:   DINHEIRO: R$ 430,00   |   CARTÃO DE CRÉDITO: R$ 50,00");
    auto* m = Abre<TCaixaMovimentoView>(TTelaId::CaixaMovimento);
    ASSERT_TRUE(m);
    EXPECT_EQ(Texto("LabelTitulo"), "Movimento do Caixa:");
    EXPECT_EQ(Texto("LabelReceitas"), "R$ 500,00");
    EXPECT_EQ(Texto("LabelEstornos"), "R$ 20,00");
    EXPECT_EQ(Texto("LabelSaldo"), "R$ 450,00");
    EXPECT_EQ(Texto("LabelEmCaixa"), "R$ 400,00");
    // "Em Caixa" soma todas as formas; a gaveta só tem o dinheiro: fundo 50 +
    // dinheiro 450 - estorno em dinheiro 20 - despesa 30 - sangria 100.
    EXPECT_EQ(Texto("LabelDinheiroGaveta"), "R$ 350,00");
    EXPECT_EQ(Texto("LabelPorForma"), PorForma);
    EXPECT_EQ(Texto("LabelCliente").left(13), "Cliente: Nº 1");

    // Só o cartão: receitas e estornos mudam; despesas, sangrias e troco não.
    m->ComboBoxFormaPagamento->setCurrentIndex(m->ComboBoxFormaPagamento->findData(3));
    emit m->ComboBoxFormaPagamento->activated(m->ComboBoxFormaPagamento->currentIndex());
    EXPECT_EQ(Texto("LabelReceitas"), "R$ 50,00");
    EXPECT_EQ(Texto("LabelEstornos"), "R$ 0,00");
    EXPECT_EQ(Texto("LabelDespesas"), "R$ 30,00");
    EXPECT_EQ(Texto("LabelSangrias"), "R$ 100,00");
    EXPECT_EQ(Texto("LabelSaldo"), "R$ 20,00");
    EXPECT_EQ(Texto("LabelEmCaixa"), "R$ -30,00");
    // O filtro escolhe o que as grades mostram; a gaveta e as formas não mudam.
    EXPECT_EQ(Texto("LabelDinheiroGaveta"), "R$ 350,00");
    EXPECT_EQ(Texto("LabelPorForma"), PorForma);

    // Tela 26: combo desligado; Cancelar fica, "sair sem fechar" volta sem fechar.
    auto* f = Abre<TCaixaMovimentoView>(TTelaId::CaixaFechamento);
    ASSERT_TRUE(f);
    EXPECT_EQ(Texto("LabelTitulo"), "Fechamento de Caixa:");
    EXPECT_FALSE(f->ComboBoxFormaPagamento->isEnabled());
    dialogos.RespondeOpcao(2).RespondeOpcao(7);
    Tecla(Qt::Key_Escape);
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::CaixaFechamento);
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::ConfirmaOpcoes).at(0).Texto,
              QStringLiteral("Valor em caixa: R$ 400,00\r\nDinheiro em gaveta: R$ 350,00\r\n\r\nRecebido por "
                             "forma:\r\nDINHEIRO: R$ 430,00\r\nCARTÃO DE CRÉDITO: R$ 50,00"));
    QTest::qWait(750); // o botão ignora um segundo clique logo depois do primeiro
    Tecla(Qt::Key_Escape);
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::Caixa);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ABERTO FROM ABERTURAS_CAIXAS WHERE ID = %1").arg(caixa)),
              QStringList{"true"});

    // Fechar o caixa e sair: grava os totais e imprime o cupom do fechamento.
    Abre<TCaixaMovimentoView>(TTelaId::CaixaFechamento);
    dialogos.RespondeOpcao(6);
    Tecla(Qt::Key_Escape);
    Processa();
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ABERTO, RECEITAS, DESPESAS, EM_CAIXA FROM ABERTURAS_CAIXAS WHERE ID = %1")
                         .arg(caixa)),
              QStringList{"false|480|30|400"});
    EXPECT_EQ(dialogos.Mensagens().last(), "Caixa fechado com sucesso!");
    EXPECT_TRUE(impresso->contains("FECHAMENTO DE CAIXA"));
    // O valor gravado e o do cupom seguem "Em Caixa"; o dinheiro da gaveta e
    // as formas saem à parte.
    EXPECT_TRUE(impresso->contains("Em Caixa:       R$ 400,00"));
    EXPECT_TRUE(impresso->contains("Dinheiro em gaveta: R$ 350,00"));
    EXPECT_TRUE(impresso->contains("DINHEIRO: R$ 430,00"));
    EXPECT_EQ(janela->TelaAtual, TTelaId::Caixa);

    // Sem caixa aberto: aviso e volta ao caixa.
    dialogos.Limpa();
    Abre<TCaixaMovimentoView>(TTelaId::CaixaMovimento);
    Processa();
    EXPECT_EQ(dialogos.Mensagens(), QStringList{"Não há caixa aberto neste terminal!"});
    EXPECT_EQ(janela->TelaAtual, TTelaId::Caixa);
}

// Algo do caixa muda depois que a tela de fechamento leu os totais (outra
// estação ou outra tela): o fechamento não grava os totais velhos; avisa com
// os de agora, a tela se atualiza e o segundo "Fechar" grava o que as linhas
// somam.
TEST_F(SangriaMovimentoTela, FechamentoComCaixaMudadoDepoisDaLeituraRecusaComOsValoresNovos)
{
    const struct {
        const char* mudanca;
        std::function<void(int pagamento)> muda;
        const char* agora;     // "Receitas|Estornos|Despesas|Sangrias|Em caixa" do aviso
        const char* gravado;   // RECEITAS|DESPESAS|EM_CAIXA depois do segundo fechamento
    } casos[] = {
        {"despesa nova",
         [](int) {
             auto d = NovoDespesa();
             d->GetGrupo()->SetID(1);
             d->SetDESCR(QStringLiteral("GAS"));
             d->SetVALOR(C("30"));
             ASSERT_TRUE(NovoDespesaModel()->DefinirModo(1).DefinirDespesa(d).salvar());
         },
         "100,00|0,00|30,00|0,00|120,00", "100|30|120"},
        {"pagamento excluído",
         [](int pagamento) { ASSERT_TRUE(NovoPagamentoModel()->ativo(pagamento, false)); },
         "0,00|0,00|0,00|0,00|50,00", "0|0|50"},
        {"sangria nova",
         [](int) {
             auto s = NovoSangria();
             s->SetDESCR(QStringLiteral("BANCO"));
             s->SetVALOR(C("40"));
             ASSERT_TRUE(NovoSangriaModel()->DefinirModo(1).DefinirSangria(s).salvar());
         },
         "100,00|0,00|0,00|40,00|110,00", "100|0|110"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.mudanca);
        if (Linhas(QStringLiteral("SELECT ABERTO FROM ABERTURAS_CAIXAS WHERE ID = %1").arg(caixa)) !=
            QStringList{"true"})
            caixa = AbreCaixa(3, C("50"));
        const int venda = Venda();
        const int pagamento =
            Insere(QStringLiteral("INSERT INTO PAGAMENTOS (ID_VENDA, ID_ABERTURA_CAIXA, ID_FORMA_PAGAMENTO, "
                                  "ID_USUARIO, VALOR, MULTA, JUROS, TROCO, DATA, HORA, ATIVO) VALUES (%1, %2, 1, 1, "
                                  "100, 0, 0, 0, CURRENT_DATE, CURRENT_TIME, TRUE) RETURNING ID")
                       .arg(venda)
                       .arg(caixa));
        auto* f = Abre<TCaixaMovimentoView>(TTelaId::CaixaFechamento);
        ASSERT_TRUE(f);
        EXPECT_EQ(Texto("LabelEmCaixa"), "R$ 150,00");

        caso.muda(pagamento);
        dialogos.Limpa();
        dialogos.RespondeOpcao(6);
        f->btnFecharClick();
        Processa();
        EXPECT_EQ(Linhas(QStringLiteral("SELECT ABERTO FROM ABERTURAS_CAIXAS WHERE ID = %1").arg(caixa)),
                  QStringList{"true"});
        ASSERT_EQ(dialogos.Avisos().size(), 1);
        const QStringList agora = QString::fromUtf8(caso.agora).split(QLatin1Char('|'));
        EXPECT_EQ(dialogos.Avisos().first(),
                  QStringLiteral("O caixa Nº %1 mudou enquanto a tela estava aberta (um pagamento, uma venda, o "
                                 "estorno de uma venda, uma despesa, uma sangria ou o troco foi lançado, excluído "
                                 "ou restaurado): o caixa NÃO "
                                 "foi fechado.\r\n"
                                 "Agora: Receitas R$ %2, Estornos R$ %3, Despesas R$ %4, Sangrias R$ %5, Troco R$ "
                                 "50,00, Em caixa R$ %6 (a tela mostrava Em caixa R$ 150,00).\r\n"
                                 "A tela foi atualizada: confira os valores e feche o caixa de novo.")
                      .arg(caixa)
                      .arg(agora[0], agora[1], agora[2], agora[3], agora[4]));
        EXPECT_FALSE(dialogos.Mensagens().contains(QStringLiteral("Caixa fechado com sucesso!")));
        // A tela ficou com os valores de agora; confirmado de novo, fecha com eles.
        EXPECT_EQ(janela->TelaAtual, TTelaId::CaixaFechamento);
        EXPECT_EQ(Texto("LabelEmCaixa"), QStringLiteral("R$ ") + agora[4]);
        dialogos.RespondeOpcao(6);
        f->btnFecharClick();
        Processa();
        EXPECT_EQ(Linhas(QStringLiteral("SELECT ABERTO, RECEITAS, DESPESAS, EM_CAIXA FROM ABERTURAS_CAIXAS WHERE ID = %1")
                             .arg(caixa)),
                  QStringList{QStringLiteral("false|") + QString::fromUtf8(caso.gravado)});
        EXPECT_EQ(dialogos.Mensagens().last(), "Caixa fechado com sucesso!");
        EXPECT_EQ(janela->TelaAtual, TTelaId::Caixa);
    }
}

// Fechamento com uma venda excluída e uma NFC-e rejeitada: o aviso nomeia a
// nota antes da pergunta, e os totais gravados deixam de fora o pagamento da
// venda excluída.
TEST_F(SangriaMovimentoTela, FechamentoAvisaNotasPendentesESemVendaExcluida)
{
    const int venda = Venda();
    Pagamento(venda, 1, "100");
    const int excluida = Venda();
    Pagamento(excluida, 1, "55");
    banco.Executa(QStringLiteral("UPDATE VENDAS SET ATIVO = FALSE WHERE ID = %1").arg(excluida));
    banco.Executa(QStringLiteral("INSERT INTO NF (MODELO, SERIE, NNF, SITUACAO, ID_VENDA, CSTAT, XMOTIVO) VALUES "
                                 "(65, 1, 44, 3, %1, 778, 'NCM INEXISTENTE')")
                      .arg(venda));

    ASSERT_TRUE(Abre<TCaixaMovimentoView>(TTelaId::CaixaFechamento));
    EXPECT_EQ(Texto("LabelReceitas"), "R$ 100,00");
    dialogos.RespondeOpcao(6);
    Tecla(Qt::Key_Escape);
    Processa();
    ASSERT_FALSE(dialogos.Avisos().isEmpty());
    EXPECT_EQ(dialogos.Avisos().first(),
              QStringLiteral("Há 1 nota(s) fiscal(is) das vendas deste caixa ainda NÃO autorizada(s):\r\n\r\n"
                             "NFC-e nº 44 da venda nº %1: REJEITADA (778 - NCM INEXISTENTE)\r\n\r\n"
                             "Resolva cada uma em Vendas (botão Gerar NFC 65 / Gerar NFE 55 na venda: consulta ou "
                             "transmite de novo). O caixa pode ser fechado assim mesmo.")
                  .arg(venda));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ABERTO, RECEITAS FROM ABERTURAS_CAIXAS WHERE ID = %1").arg(caixa)),
              QStringList{"false|100"});
    EXPECT_EQ(dialogos.Mensagens().last(), "Caixa fechado com sucesso!");
}

} // namespace

namespace {

TEST_F(SangriaMovimentoTela, BalancoPorPeriodoTerminalEFormaComSaldoNegativo)
{
    const int venda = Venda();
    Pagamento(venda, 1, "100");
    Pagamento(venda, 3, "50");
    Pagamento(venda, 1, "-20");
    banco.Executa(QStringLiteral("UPDATE PAGAMENTOS SET MULTA = 2, JUROS = 1.5 WHERE VALOR = 100"));
    const int outroCaixa = AbreCaixa(7, C("0"));
    Insere(QStringLiteral("INSERT INTO DESPESAS (ID_GRUPO, ID_ABERTURA_CAIXA, ID_USUARIO, DESCR, VALOR, DATA, HORA, "
                          "ATIVO) VALUES (1, %1, 1, 'ALUGUEL', 500, CURRENT_DATE, CURRENT_TIME, TRUE) RETURNING ID")
               .arg(outroCaixa));

    auto* b = Abre<TBalancoView>(TTelaId::Balanco);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->ComboBoxTerminais->count(), 3) << "TODOS, 3 e 7";
    EXPECT_EQ(Texto("LabelReceitas"), "R$ 153,50");
    EXPECT_EQ(Texto("LabelEstornos"), "R$ 20,00");
    EXPECT_EQ(Texto("LabelDespesas"), "R$ 500,00");
    EXPECT_EQ(Texto("LabelSaldo"), "R$ -366,50");

    // Terminal 3 restringe tudo; a forma só receitas e estornos.
    b->ComboBoxTerminais->setCurrentIndex(b->ComboBoxTerminais->findData(3));
    b->CarregaDados();
    EXPECT_EQ(Texto("LabelDespesas"), "R$ 0,00");
    EXPECT_EQ(Texto("LabelSaldo"), "R$ 133,50");
    b->ComboBoxFormaPagamento->setCurrentIndex(b->ComboBoxFormaPagamento->findData(3));
    b->CarregaDados();
    EXPECT_EQ(Texto("LabelReceitas"), "R$ 50,00");
    EXPECT_EQ(Texto("LabelEstornos"), "R$ 0,00");

    // Data final antes da inicial: aviso e o período vira o dia final.
    b->dtpFim->setDate(b->dtpInicio->date().addDays(-1));
    b->CarregaDados();
    EXPECT_EQ(dialogos.Mensagens().last(), "A data inicial não pode ser maior que a data final!");
    EXPECT_EQ(b->dtpInicio->date(), b->dtpFim->date());
}

} // namespace

}  // namespace sangria_movimento_tela_test
