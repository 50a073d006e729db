// Tela de etiquetas (tela 43): fila pela tela, código que acha um produto,
// busca pelo Enter, formato de folha A4, papéis da impressora e ajuste.
#include "data/QuorConfig.h"
#include "widgets/libBotao.h"
#include "masterdata/view.etiqueta.h"
#include "tests/masterdata/ProdutosTeste.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace etiqueta_tela_test {

namespace {

struct TImpressoraFalsa final : IImpressoraEtiqueta {
    QStringList Impressoras() override { return {QStringLiteral("Argox"), QStringLiteral("Zebra")}; }
    QStringList Papeis(const QString& i) override
    {
        return i == QLatin1String("Argox") ? QStringList{QStringLiteral("Etiqueta 80x60"), QStringLiteral("A4")}
                                           : QStringList{QStringLiteral("100x50")};
    }
    bool Seleciona(const QString&, const QString&) override { return true; }
    ICanvasEtiqueta* Inicia(const QString&) override { return nullptr; }
    void NovaPagina() override {}
    void Termina() override {}
    int DpiX() override { return 203; }
    int DpiY() override { return 203; }
};

class TelaEtiquetas : public TesteProdutos {
protected:
    std::unique_ptr<TEtiquetaView> Abre()
    {
        auto t = std::make_unique<TEtiquetaView>();
        t->Impressoras = [] { return std::make_unique<TImpressoraFalsa>(); };
        t->Iniciar();
        return t;
    }
};

TEST_F(TelaEtiquetas, CodigoAchaProdutoFilaSomaEBuscaPeloEnter)
{
    TDadosProduto d;
    d.CPROD = QStringLiteral("10");
    d.XPROD = QStringLiteral("CAFE");
    d.CBARRA = QStringLiteral("7891000100103");
    d.VENDA = Currency::DeTexto(QStringLiteral("12.9")).value();
    Grava(d);
    Grava(QStringLiteral("20"), QStringLiteral("ACUCAR"));

    auto tela = Abre();
    // Em 1366x768 as legendas dos botões da fila aparecem inteiras.
    tela->resize(1366, 700);
    tela->show();
    QCoreApplication::processEvents();
    for (TBotao* b : {tela->btnAdd, tela->btnExcluir, tela->btnExcluirTodas})
        EXPECT_GE(b->width(), QFontMetrics(b->font()).horizontalAdvance(b->Caption())) << b->Caption().toStdString();
    tela->hide();
    EXPECT_EQ(tela->QtdRegistros, 0);
    EXPECT_FALSE(tela->btnImprimir->isEnabled());
    EXPECT_EQ(tela->EditQtd->text(), QStringLiteral("1"));

    // Um código que não acha nada não muda os campos.
    tela->EditCodigo->setText(QStringLiteral("999"));
    tela->EditCodigoExit();
    EXPECT_TRUE(tela->EditDescricao->text().isEmpty());
    tela->EditCodigo->setText(QStringLiteral("7891000100103"));
    tela->EditCodigoExit();
    EXPECT_EQ(tela->EditCodigo->text(), QStringLiteral("10"));
    EXPECT_EQ(tela->EditDescricao->text(), QStringLiteral("CAFE"));
    EXPECT_EQ(tela->EditValorUnit->text(), QStringLiteral("12,90"));

    tela->EditQtd->setText(QStringLiteral("0"));
    tela->btnAddClick();
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("A quantidade de etiquetas não pode ser zerada!")});
    tela->EditQtd->setText(QStringLiteral("3"));
    tela->btnAddClick();
    ASSERT_EQ(tela->QtdRegistros, 1);
    EXPECT_TRUE(tela->EditCodigo->text().isEmpty()); // campos limpos
    EXPECT_EQ(tela->BufImpressao->rowCount(), 3);

    // Enter com o código vazio abre a busca; o escolhido preenche e o foco vai para a quantidade.
    tela->show();
    tela->EditCodigo->setFocus();
    AoAbrirJanelaModal([](QWidget* j) {
        auto* e = j->findChild<QLineEdit*>(QStringLiteral("EditBusca"));
        QTest::keyClicks(e, "acucar");
        QTest::keyClick(e, Qt::Key_Return);
    });
    EXPECT_FALSE(tela->EditCodigoKeyDown(Qt::Key_A));
    EXPECT_TRUE(tela->EditCodigoKeyDown(Qt::Key_Return));
    EXPECT_EQ(tela->EditCodigo->text(), QStringLiteral("20"));
    EXPECT_EQ(tela->focusWidget(), tela->EditQtd);

    // O mesmo código de novo soma e a grade fica nele.
    tela->EditCodigo->setText(QStringLiteral("10"));
    tela->EditCodigoExit();
    tela->EditQtd->setText(QStringLiteral("2"));
    tela->btnAddClick();
    EXPECT_EQ(tela->QtdRegistros, 1);
    EXPECT_EQ(tela->BufImpressao->rowCount(), 5);

    // Excluir todas pergunta.
    dialogos.RespondeConfirma(true);
    tela->btnExcluirTodasClick();
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Limpar a fila"));
    EXPECT_EQ(tela->QtdRegistros, 0);
}

TEST_F(TelaEtiquetas, FormatoA4PapeisDaImpressoraEAjuste)
{
    Config->SetEtiquetaImpressora(QStringLiteral("Argox"));
    Config->SetEtiquetaPapel(QStringLiteral("Etiqueta 80x60"));
    auto tela = Abre();
    EXPECT_EQ(ComboID(tela->ComboBoxModelo), 40);
    EXPECT_EQ(tela->ComboBoxImpressora->currentText(), QStringLiteral("Argox"));
    EXPECT_EQ(tela->ComboBoxPapel->currentText(), QStringLiteral("Etiqueta 80x60"));
    EXPECT_TRUE(tela->btnCalibrar->isEnabled());
    EXPECT_TRUE(tela->TextoPreview().isEmpty());

    // Folha A4: impressora, papel, aba e calibração desligados; a prévia é um texto.
    SelecionaComboID(tela->ComboBoxModelo, 10);
    EXPECT_EQ(Config->GetEtiquetaModelo(), 10);
    for (QWidget* w : std::initializer_list<QWidget*>{tela->ComboBoxImpressora, tela->ComboBoxPapel,
                                                      tela->CheckBoxAbaTopo, tela->btnCalibrar})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    ASSERT_FALSE(tela->TextoPreview().isEmpty());
    EXPECT_EQ(tela->TextoPreview().first(), QStringLiteral("Folha A4 adesiva: 4 x 9 etiquetas por página."));

    // Outra impressora: a lista de papéis muda e o papel guardado só fica se existir nela.
    SelecionaComboID(tela->ComboBoxModelo, 40);
    tela->ComboBoxImpressora->setCurrentIndex(tela->ComboBoxImpressora->findText(QStringLiteral("Zebra")));
    EXPECT_EQ(Config->GetEtiquetaImpressora(), QStringLiteral("Zebra"));
    EXPECT_EQ(tela->ComboBoxPapel->count(), 2);
    EXPECT_TRUE(tela->ComboBoxPapel->currentText().isEmpty());

    // Ajuste em décimos, metade para o par.
    tela->SpinAjusteX->setValue(1.25);
    tela->SpinAjusteY->setValue(1.35);
    EXPECT_EQ(Config->GetEtiquetaAjusteX(), 12);
    EXPECT_EQ(Config->GetEtiquetaAjusteY(), 14);
    tela->CheckBoxAbaTopo->setChecked(!tela->CheckBoxAbaTopo->isChecked());
    EXPECT_EQ(Config->GetEtiquetaAbaTopo(), tela->CheckBoxAbaTopo->isChecked());
    EXPECT_EQ(tela->FormatoAtual().AbaTopo, tela->CheckBoxAbaTopo->isChecked());
}

} // namespace

}  // namespace etiqueta_tela_test
