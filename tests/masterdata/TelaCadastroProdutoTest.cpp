// Cadastro de produto (tela 9): GTIN no código, código sugerido, preço pelo
// custo e margem, clone, balança, resumo da regra fiscal, regra sugerida pelo
// NCM/CEST, lotes (cores da validade, estoque) e o que a gravação preserva.
#include "widgets/libBotao.h"
#include "platform/EstadosBR.h"
#include "masterdata/model.produto.h"
#include "masterdata/view.produto_cadastro.h"
#include "tests/support/RodaETab.h"
#include "tests/masterdata/ProdutosTeste.h"
#include "tests/support/FusoDaMaquina.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace tela_cadastro_produto_test {

namespace {

class TelaCadastroProduto : public TesteProdutos {
protected:
    // Abre o cadastro como a troca de tela faz.
    std::unique_ptr<TProdutoCadastroView> Abre(int modo, int id)
    {
        auto tela = std::make_unique<TProdutoCadastroView>();
        tela->SetID(id);
        tela->SetModo(modo);
        tela->Iniciar();
        return tela;
    }
    int Lote(int produto, const QDate& validade)
    {
        return Insere(QStringLiteral("INSERT INTO PRODUTO_LOTES(ID_PRODUTO, LOTE, VALIDADE, QTD) VALUES(%1, 'L', '%2', 1) "
                                     "RETURNING ID")
                          .arg(produto)
                          .arg(validade.toString(Qt::ISODate)));
    }
    QString Estoque(int id)
    {
        TQuorDB db;
        db.Query.SetSQL(QStringLiteral("SELECT ESTOQUE FROM PRODUTOS WHERE ID = :ID"));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
        db.Query.Open();
        return db.Query.Fields(0).AsCurrency().ParaTexto();
    }
};

// A volta do Tab no cadastro: cada controle à vista alcançado uma vez, em
// ordem de leitura (os botões de busca do NCM e do CEST logo depois do campo).
TEST_F(TelaCadastroProduto, TabPassaUmaVezPorCadaControle)
{
    auto tela = Abre(1, 0);
    tela->resize(1024, 700);
    tela->show();
    QApplication::setActiveWindow(tela.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(tela.get()));
    EXPECT_EQ(roda_e_tab::FaltasDoTab(tela.get()).join(QLatin1Char('\n')).toStdString(), "");
}

TEST_F(TelaCadastroProduto, NovoGTINCodigoSugeridoEPrecoPeloCustoEMargem)
{
    Grava(QStringLiteral("7"), QStringLiteral("JA EXISTE"));
    auto tela = Abre(1, 0);
    EXPECT_EQ(tela->EditUCOM->text(), QStringLiteral("UN"));
    EXPECT_EQ(tela->EditQTRIB->text(), QStringLiteral("1,0000"));
    EXPECT_EQ(ComboID(tela->ComboBoxTrib), 1);
    EXPECT_EQ(ComboID(tela->ComboBoxFornecedor), 1);
    ASSERT_FALSE(tela->LinhasTrib().isEmpty()); // resumo da regra 1
    EXPECT_TRUE(tela->LinhasTrib().first().startsWith(QStringLiteral("CFOP: ")));

    // Vazio: o próximo número livre; um código tomado também.
    tela->EditCPRODExit();
    EXPECT_EQ(tela->EditCPROD->text(), QStringLiteral("2"));
    EXPECT_EQ(CorFundo(tela->EditCPROD), CorCampoValido);
    tela->EditCPROD->setText(QStringLiteral("7"));
    tela->EditCPRODExit();
    EXPECT_EQ(tela->EditCPROD->text(), QStringLiteral("2"));

    // GTIN válido fica como código; as caixas de código de barras ficam com
    // o que o usuário digitou nelas (nada vem de outro campo).
    tela->EditCEANTrib->setText(QStringLiteral("7891000100110"));
    tela->EditCPROD->setText(QStringLiteral("7891000100103"));
    tela->EditCPRODExit();
    EXPECT_EQ(tela->EditCPROD->text(), QStringLiteral("7891000100103"));
    for (QLineEdit* e : {tela->EditCEAN, tela->EditCBARRA, tela->EditCBARRATRIB})
        EXPECT_EQ(e->text(), QString()) << e->objectName().toStdString();
    EXPECT_EQ(tela->EditCEANTrib->text(), QStringLiteral("7891000100110"));
    tela->EditCEAN->setText(QStringLiteral("7891000100103"));
    tela->EditCEANExit(tela->EditCEAN);
    EXPECT_EQ(CorFundo(tela->EditCEAN), CorCampoValido);
    // GTIN com dígito errado: só a cor avisa.
    tela->EditCEAN->setText(QStringLiteral("7891000100104"));
    tela->EditCEANExit(tela->EditCEAN);
    EXPECT_EQ(CorFundo(tela->EditCEAN), CorCampoInvalido);

    struct TCaso {
        QString custo, margem, venda;
        QString custoFinal, margemFinal, vendaFinal;
    };
    const TCaso casos[] = {
        {"10", "30", "", "10,00", "30,0000", "13,00"},
        {"10,00", "30,0000", "0,00", "10,00", "30,0000", "13,00"},
        {"10", "30", "15", "10,00", "30,0000", "15,00"}, // preço digitado não muda
        {"0", "30", "", "0,00", "30,0000", "0,00"},
        {"abc", "33,3333", "", "0,00", "33,3333", "0,00"},
        {"2,99", "33,3333", "", "2,99", "33,3333", "3,99"},
    };
    for (const TCaso& c : casos) {
        tela->EditCusto->setText(c.custo);
        tela->EditLucro->setText(c.margem);
        tela->EditVENDA->setText(c.venda);
        tela->EditVENDAExit();
        EXPECT_EQ(tela->EditCusto->text(), c.custoFinal) << c.custo.toStdString();
        EXPECT_EQ(tela->EditLucro->text(), c.margemFinal) << c.margem.toStdString();
        EXPECT_EQ(tela->EditVENDA->text(), c.vendaFinal) << c.custo.toStdString() << " " << c.venda.toStdString();
    }

    // Sem código ou descrição: nada é gravado.
    tela->EditCPROD->clear();
    tela->btnSalvarClick();
    tela->EditCPROD->setText(QStringLiteral("55"));
    tela->btnSalvarClick();
    EXPECT_EQ(dialogos.Avisos(), (QStringList{QStringLiteral("Informe o código do produto."),
                                              QStringLiteral("Informe a descrição do produto.")}));
    tela->EditXPROD->setText(QStringLiteral("novo"));
    tela->btnSalvarClick();
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS WHERE CPROD = '55' AND XPROD = 'NOVO'")), 1);
}

// Preço de venda R$ 0,00: a tela pergunta antes de salvar, com o Não como
// padrão; Não deixa tudo como estava, Sim grava o produto de preço zero. Um
// preço negativo o modelo recusa com o nome do produto.
TEST_F(TelaCadastroProduto, PrecoZeroPerguntaAntesDeSalvar)
{
    auto tela = Abre(1, 0);
    tela->EditCPROD->setText(QStringLiteral("Z1"));
    tela->EditXPROD->setText(QStringLiteral("Embalagem da pizza"));
    tela->EditCusto->setText(QStringLiteral("0"));
    tela->EditVENDA->setText(QStringLiteral("0,00"));
    const QString conta = QStringLiteral("SELECT COUNT(*) FROM PRODUTOS WHERE CPROD = 'Z1'");

    dialogos.RespondeConfirma(false);
    tela->btnSalvarClick();
    ASSERT_EQ(dialogos.Dialogos().size(), 1);
    EXPECT_EQ(dialogos.Ultimo().Tipo, TTipoDialogo::Confirma);
    EXPECT_NE(dialogos.Ultimo().Padrao, 6) << "o Sim não é o padrão";
    EXPECT_EQ(dialogos.Ultimo().Texto, QStringLiteral("O preço de venda está R$ 0,00. Salvar assim mesmo?"));
    EXPECT_EQ(banco.Inteiro(conta), 0);

    tela->EditVENDA->setText(QStringLiteral("-5"));
    tela->btnSalvarClick();
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral("O preço de venda do produto \"EMBALAGEM DA PIZZA\" não pode ser negativo "
                                         "(R$ -5,00).\r\nConfira o valor informado. Nada foi gravado.")});
    EXPECT_EQ(banco.Inteiro(conta), 0);

    dialogos.Limpa();
    tela->EditVENDA->setText(QStringLiteral("0,00"));
    dialogos.RespondeConfirma(true);
    tela->btnSalvarClick();
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS WHERE CPROD = 'Z1' AND VENDA = 0")), 1);
}

TEST_F(TelaCadastroProduto, BalancaPedeCodigoDeQuatroDigitos)
{
    auto tela = Abre(1, 0);
    tela->EditCPROD->setText(QStringLiteral("123456"));
    tela->CheckBoxBalanca->setChecked(true);
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral("Para produtos de balança o código do produto precisa ter 4 digitos!")});
    EXPECT_EQ(CorFundo(tela->EditCPROD), CorCampoInvalido);
    dialogos.Limpa();
    tela->CheckBoxBalanca->setChecked(false);
    tela->EditCPROD->setText(QStringLiteral("1234"));
    tela->CheckBoxBalanca->setChecked(true);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

TEST_F(TelaCadastroProduto, EdicaoCloneEResumoDaRegra)
{
    const int regra = Insere(QStringLiteral(
        "INSERT INTO TRIB(DESCR, CFOP, ICMS_ORIGEM, ICMS_CST, ICMS_PORCENT, IPI_CST, PIS_CST, COFINS_CST, IS_CST, "
        "COMB_PMIXGN) VALUES('TRIBUTADA', '5102', 0, 0, 18, 99, 1, 1, 0, 12.5) RETURNING ID"));
    TDadosProduto d;
    d.CPROD = QStringLiteral("10");
    d.XPROD = QStringLiteral("CAFE");
    d.CBARRA = QStringLiteral("123");
    d.CEAN = QStringLiteral("7891000100103");
    d.NCM = QStringLiteral("09012100");
    d.CUSTO = Currency(10);
    d.VENDA = Currency(13);
    d.ESTOQUE = Currency(5);
    d.ID_TRIB = regra;
    const int cafe = Grava(d);
    banco.Executa(QStringLiteral("UPDATE PRODUTOS SET LUCRO = 30, VALOR_PROMO = 11.5 WHERE ID = %1").arg(cafe));
    Lote(cafe, QDate::currentDate());

    auto edita = Abre(2, cafe);
    EXPECT_EQ(edita->EditCPROD->text(), QStringLiteral("10"));
    EXPECT_EQ(edita->EditLucro->text(), QStringLiteral("30,00"));
    EXPECT_EQ(edita->EditESTOQUE->text(), QStringLiteral("5,0000"));
    EXPECT_EQ(edita->QtdLotes, 1);
    EXPECT_TRUE(edita->btnExcluirLote->isEnabled());
    edita->EditVENDAExit();
    EXPECT_EQ(edita->EditLucro->text(), QStringLiteral("30,0000"));
    const QStringList resumo = edita->LinhasTrib();
    for (const QString& l : {QStringLiteral("CFOP: 5102"), QStringLiteral("ICMS CST / CSOSN: 0"),
                             QStringLiteral("ICMS Alíquota: 18,0000"), QStringLiteral("IPI CST: 99"),
                             QStringLiteral("Combustível % Mix GN: 12,50"), QStringLiteral("IS CST: 0")})
        EXPECT_TRUE(resumo.contains(l)) << l.toStdString();
    EXPECT_FALSE(resumo.contains(QStringLiteral("IBS CBS CST: 0")));
    EXPECT_FALSE(resumo.join(QLatin1Char('|')).contains(QStringLiteral("PIS Alíquota")));

    // Clone: descrição, fiscais, preços e regra; código novo, sem códigos de barras, estoque e lotes.
    auto clone = Abre(1, cafe);
    EXPECT_EQ(clone->GetID(), 0);
    EXPECT_EQ(clone->EditXPROD->text(), QStringLiteral("CAFE"));
    EXPECT_EQ(clone->EditNCM->text(), QStringLiteral("09012100"));
    EXPECT_EQ(clone->EditVENDA->text(), QStringLiteral("13,00"));
    EXPECT_EQ(ComboID(clone->ComboBoxTrib), regra);
    EXPECT_EQ(clone->EditCPROD->text(), QString::number(cafe + 1));
    for (QLineEdit* e : {clone->EditCBARRA, clone->EditCBARRATRIB, clone->EditCEAN, clone->EditCEANTrib})
        EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
    EXPECT_EQ(clone->EditESTOQUE->text(), QStringLiteral("0,0000"));
    EXPECT_EQ(clone->QtdLotes, 0);
    EXPECT_FALSE(clone->btnExcluirLote->isEnabled());
    clone->btnSalvarClick();
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS WHERE XPROD = 'CAFE'")), 2);

    // Uma edição não perde o preço promocional, e soma ao estoque só o que mudou.
    banco.Executa(QStringLiteral("UPDATE PRODUTOS SET ESTOQUE = ESTOQUE - 2 WHERE ID = %1").arg(cafe)); // venda em outro caixa
    edita->EditESTOQUE->setText(QStringLiteral("6,0000"));
    edita->btnSalvarClick();
    EXPECT_EQ(Estoque(cafe), QStringLiteral("4"));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS WHERE ID = %1 AND VALOR_PROMO = 11.5").arg(cafe)),
              1);
}

TEST_F(TelaCadastroProduto, RegraSugeridaPeloNCMECest)
{
    const int regra = Insere(QStringLiteral("INSERT INTO TRIB(DESCR, CFOP) VALUES('ST', '5405') RETURNING ID"));
    TDadosProduto d;
    d.CPROD = QStringLiteral("1");
    d.NCM = QStringLiteral("22030000");
    d.CEST = QStringLiteral("0302100");
    d.ID_TRIB = regra;
    Grava(d);

    auto tela = Abre(1, 0);
    tela->EditNCM->setText(QStringLiteral("2203.00.00"));
    tela->EditNCMExit(nullptr); // sem sender: só a descrição
    EXPECT_EQ(tela->EditNCM->text(), QStringLiteral("22030000"));
    EXPECT_EQ(ComboID(tela->ComboBoxTrib), 1);
    EXPECT_TRUE(tela->LabelNCMDescr->text().startsWith(QStringLiteral("NCM: ")));
    // Pelo teclado: a regra do último produto com o mesmo NCM/CEST é oferecida
    // numa pergunta; com o Não a caixa da tributação fica como estava.
    tela->resize(1024, 700);
    tela->show();
    QApplication::setActiveWindow(tela.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(tela.get()));
    tela->EditCest->setFocus();
    QTest::keyClicks(tela->EditCest, QStringLiteral("03.021.00"));
    dialogos.RespondeConfirma(false);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).size(), 1);
    EXPECT_TRUE(dialogos.Ultimo().Texto.contains(QStringLiteral("NCM 22030000 e o CEST 0302100")))
        << dialogos.Ultimo().Texto.toStdString();
    EXPECT_TRUE(dialogos.Ultimo().Texto.contains(QStringLiteral("5405"))) << dialogos.Ultimo().Texto.toStdString();
    EXPECT_EQ(ComboID(tela->ComboBoxTrib), 1);
    EXPECT_FALSE(tela->LinhasTrib().contains(QStringLiteral("CFOP: 5405")));
    // A mesma sugestão recusada não volta a cada saída do NCM.
    tela->EditNCM->setFocus();
    QTest::keyClick(tela->EditNCM, Qt::Key_Tab);
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).size(), 1);
    EXPECT_EQ(ComboID(tela->ComboBoxTrib), 1);
    tela->hide();
    {
        // Com o Sim a regra sugerida entra, com o resumo dela.
        auto outra = Abre(1, 0);
        outra->EditNCM->setText(QStringLiteral("22030000"));
        outra->EditCest->setText(QStringLiteral("0302100"));
        dialogos.RespondeConfirma(true);
        outra->EditCestExit(outra->EditCest);
        EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).size(), 2);
        EXPECT_EQ(ComboID(outra->ComboBoxTrib), regra);
        EXPECT_TRUE(outra->LinhasTrib().contains(QStringLiteral("CFOP: 5405")));
        // Já com a regra sugerida na caixa, nada a perguntar.
        outra->EditNCMExit(outra->EditNCM);
        EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).size(), 2);
    }

    // Os serviços fiscais registrados dão descrições e a busca do CEST parte do NCM.
    QString buscaRecebida;
    TServicosFiscaisProduto s;
    s.DescricaoNCM = [](const QString& c) { return c == QLatin1String("22030000") ? QStringLiteral("CERVEJAS") : QString(); };
    s.BuscaCEST = [&](QWidget*, const QString& b) {
        buscaRecebida = b;
        return QStringLiteral("0302100");
    };
    DefineServicosFiscaisProduto(s);
    tela->EditNCMExit(nullptr);
    EXPECT_EQ(tela->LabelNCMDescr->text(), QStringLiteral("NCM: CERVEJAS"));
    tela->EditCest->clear();
    tela->btnBuscaCestClick();
    EXPECT_EQ(buscaRecebida, QStringLiteral("22030000"));
    EXPECT_EQ(tela->EditCest->text(), QStringLiteral("0302100"));
    DefineServicosFiscaisProduto({});
}

TEST_F(TelaCadastroProduto, LotesCoresEstoque)
{
    TDadosProduto d;
    d.CPROD = QStringLiteral("1");
    d.ESTOQUE = Currency(10);
    const int id = Grava(d);
    const QDate hoje = AgoraNaUF(Config->GetUF()).date();
    Lote(id, hoje.addDays(40));
    Lote(id, hoje.addDays(-1));
    Lote(id, hoje.addDays(20));
    Lote(id, hoje.addDays(30));
    // Um lote que vence hoje no estado ainda não venceu.
    TDadosProduto outro;
    outro.CPROD = QStringLiteral("2");
    const int idHoje = Grava(outro);
    Lote(idHoje, hoje);

    struct TCor {
        QColor fundo, texto;
    };
    const TCor esperadas[] = {{CorCampoInvalido, QColor(0x80, 0, 0)},
                              {QColor(0xF5, 0xE9, 0xA9), QColor(0xC0, 0x60, 0)},
                              {QColor(0xF5, 0xE9, 0xA9), QColor(0xC0, 0x60, 0)},
                              {CorCampoValido, QColor(0, 0x80, 0)}};
    // Vencido e vencendo contam do dia do estado da empresa, em qualquer fuso
    // da máquina (um deles está sempre em outro dia).
    for (const char* zona : FusosDeMaquina) {
        SCOPED_TRACE(zona);
        TFusoDaMaquina fuso(zona);
        auto tela = Abre(2, id);
        ASSERT_EQ(tela->QtdLotes, 4); // pela validade
        // O lote novo entra hoje e vale três meses, contados do dia do estado.
        EXPECT_EQ(tela->dtpEntradaLote->date(), hoje);
        EXPECT_EQ(tela->dtpValidadeLote->date(), hoje.addMonths(3));
        for (int l = 0; l < 4; ++l) {
            QColor fundo, texto;
            ASSERT_TRUE(tela->CoresLote(l, fundo, texto));
            EXPECT_EQ(fundo, esperadas[l].fundo) << l;
            EXPECT_EQ(texto, esperadas[l].texto) << l;
        }
        auto venceHoje = Abre(2, idHoje);
        ASSERT_EQ(venceHoje->QtdLotes, 1);
        QColor fundo, texto;
        ASSERT_TRUE(venceHoje->CoresLote(0, fundo, texto));
        EXPECT_EQ(fundo, esperadas[1].fundo);
        EXPECT_EQ(texto, esperadas[1].texto);
    }
    auto tela = Abre(2, id);

    // Quantidade zero: aviso. "Não": o lote entra e o estoque fica.
    tela->btnAdicionarLoteClick();
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Informe a quantidade que entrou neste lote!")});
    dialogos.Limpa();
    tela->EditLote->setText(QStringLiteral(" a1 "));
    tela->EditQtd->setText(QStringLiteral("2,5"));
    dialogos.RespondeConfirma(false);
    tela->btnAdicionarLoteClick();
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Estoque do produto"));
    EXPECT_EQ(dialogos.Ultimo().Texto, QStringLiteral("Somar a quantidade deste lote ao estoque do produto?\rLote: a1\r"
                                                      "Estoque atual: 10,0000   ->   Ficará: 12,5000"));
    EXPECT_EQ(tela->QtdLotes, 5);
    EXPECT_EQ(Estoque(id), QStringLiteral("10"));
    EXPECT_EQ(tela->EditQtd->text(), QStringLiteral("0,0000"));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM PRODUTO_LOTES WHERE LOTE = 'A1'")), 1);

    // "Sim": o estoque sobe, e salvar o cadastro depois não soma de novo.
    tela->EditQtd->setText(QStringLiteral("2,5"));
    dialogos.RespondeConfirma(true);
    tela->btnAdicionarLoteClick();
    EXPECT_EQ(tela->EditESTOQUE->text(), QStringLiteral("12,5000"));
    EXPECT_EQ(Estoque(id), QStringLiteral("12.5"));
    tela->btnSalvarClick();
    EXPECT_EQ(Estoque(id), QStringLiteral("12.5"));

    // Remover pergunta e não mexe no estoque.
    dialogos.Limpa();
    tela->DBGridDados->setCurrentIndex(tela->DBGridDados->model()->index(0, 1));
    dialogos.RespondeConfirma(true);
    tela->btnExcluirLoteClick();
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Excluir lote"));
    EXPECT_EQ(dialogos.Ultimo().Texto,
              QStringLiteral("O lote \"L\" será removido deste produto.\rO ESTOQUE do produto não muda. Confirma?"));
    EXPECT_EQ(tela->QtdLotes, 5);
    EXPECT_EQ(Estoque(id), QStringLiteral("12.5"));

    // Produto novo (sem ID): não aceita lote.
    dialogos.Limpa();
    auto novo = Abre(1, 0);
    novo->btnAdicionarLoteClick();
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Grave o produto antes de incluir lotes!")});
}

} // namespace

}  // namespace tela_cadastro_produto_test
