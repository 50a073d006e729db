// Janela do encerramento do MDF-e, dirigida pelas teclas (offscreen): a
// proposta do primeiro município de descarga, a busca pelo começo do nome
// nos combos, as conferências do botão Encerrar e o Esc.
#include "issuing/mdfe/view.mdf_encerra.h"
#include "tests/issuing_mdfe/MDFTeste.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTest>

namespace mdf_encerra_view_test {

// Each test creates a manifest, opens the real window over it and presses keys. Results are then
// read from the window's public fields and widgets, and from the dialogs collected in dialogos.
class MDFEncerraView : public TesteMDF {
protected:
    // The base SetUp has to run first, because banco is used right after it. Two municipalities
    // for each of PR and SP give the prefix search something to choose between, and MATCHING
    // (CODIGO) updates a row that already exists instead of failing.
    void SetUp() override
    {
        TesteMDF::SetUp();
        for (const char* sql : {"UPDATE OR INSERT INTO MUNICIPIOS (CODIGO, UF, NOME) VALUES (4106902, 'PR', 'Curitiba') MATCHING (CODIGO)",
                                "UPDATE OR INSERT INTO MUNICIPIOS (CODIGO, UF, NOME) VALUES (4113700, 'PR', 'Londrina') MATCHING (CODIGO)",
                                "UPDATE OR INSERT INTO MUNICIPIOS (CODIGO, UF, NOME) VALUES (3509502, 'SP', 'Campinas') MATCHING (CODIGO)",
                                "UPDATE OR INSERT INTO MUNICIPIOS (CODIGO, UF, NOME) VALUES (3550308, 'SP', 'São Paulo') MATCHING (CODIGO)"})
            banco.Executa(QString::fromUtf8(sql));
    }
    // Manifesto autorizado; com o primeiro município de descarga quando dado.
    int Manifesto(int numero, int cMunDescarga = 0)
    {
        const int id = InsereMDF(1, numero, 2);
        // Zero means that no discharge row is written, which is how the tests reach the case
        // without a proposed municipality.
        if (cMunDescarga > 0)
            banco.Executa(QStringLiteral("INSERT INTO MDFE_DESCARGA (ID_MDFE, CMUNDESCARGA, XMUNDESCARGA) VALUES (%1, %2, 'X')")
                              .arg(id)
                              .arg(cMunDescarga));
        return id;
    }
    std::unique_ptr<TMDFEncerraView> Abre(int id)
    {
        auto janela = std::make_unique<TMDFEncerraView>();
        // The manifest ID is assigned before show(), so the window already knows its manifest when
        // it appears.
        janela->IdMDF = id;
        janela->show();
        return janela;
    }
};

TEST_F(MDFEncerraView, PropoeADescargaOuAUFDaEmpresa)
{
    struct Caso {
        const char* nome;
        int descarga;
        QString uf;
        QString municipio;
    };
    // Code 4113700 is Londrina, so UF and municipality both come from the discharge row. Without
    // that row the combo shows SP and the municipality stays empty.
    const Caso casos[] = {
        {"descarga no PR", 4113700, QStringLiteral("PR"), QStringLiteral("Londrina")},
        {"sem descarga", 0, QStringLiteral("SP"), QString()},
    };
    int numero = 1;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        auto janela = Abre(Manifesto(numero++, c.descarga));
        EXPECT_EQ(janela->windowTitle(), QStringLiteral("Encerramento do MDF-e"));
        EXPECT_EQ(janela->ComboBoxUF->currentText(), c.uf);
        EXPECT_EQ(janela->ComboBoxMunicipio->currentText(), c.municipio);
        // The expected date comes from the window's own Hoje(), so the test follows the same
        // notion of today as the code it checks.
        EXPECT_EQ(janela->dtpData->date(), TMDFEncerraView::Hoje());
        EXPECT_FALSE(janela->Confirmado);
    }
}

TEST_F(MDFEncerraView, ConferenciasDoEncerrarEDataNoFuturo)
{
    const QString titulo = QStringLiteral("TMDFEncerraView - btnEncerrarClick");
    // No discharge is given, so SP is proposed with no municipality chosen, and the first Return
    // must stop at that check.
    auto janela = Abre(Manifesto(1));

    // Sem município escolhido.
    QTest::keyClick(janela->ComboBoxMunicipio, Qt::Key_Return);
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Escolha o município de encerramento!")});
    EXPECT_EQ(dialogos.Ultimo().Titulo, titulo);

    // Busca pelo começo do nome, sem acento: "sao" acha São Paulo.
    QTest::keyClicks(janela->ComboBoxMunicipio, QStringLiteral("sao"));
    EXPECT_EQ(janela->ComboBoxMunicipio->currentText(), QStringLiteral("São Paulo"));
    // Amanhã é recusado e a janela continua aberta com os valores.
    dialogos.Limpa();
    janela->dtpData->setDate(TMDFEncerraView::Hoje().addDays(1));
    // Notices were cleared just before, so this Return has to yield the date notice alone. The
    // refusal must also keep the window open with São Paulo still selected.
    QTest::keyClick(janela->ComboBoxMunicipio, Qt::Key_Return);
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("A data do encerramento não pode ser no futuro!")});
    EXPECT_FALSE(janela->Confirmado);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(janela->ComboBoxMunicipio->currentText(), QStringLiteral("São Paulo"));

    // Ontem vale.
    dialogos.Limpa();
    janela->dtpData->setDate(TMDFEncerraView::Hoje().addDays(-1));
    // Return in the date field confirms as well, not only in the municipality combo.
    QTest::keyClick(janela->dtpData, Qt::Key_Return);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    EXPECT_TRUE(janela->Confirmado);
    EXPECT_FALSE(janela->isVisible());
    EXPECT_EQ(janela->DataEnc, TMDFEncerraView::Hoje().addDays(-1));
    // The state code agrees with the first two digits of the municipality code: 3550308 gives 35.
    EXPECT_EQ(janela->CodUF, 35);
    EXPECT_EQ(janela->CodMunicipio, 3550308);
    EXPECT_EQ(janela->UFEncerramento, QStringLiteral("SP"));
    EXPECT_EQ(janela->MunicipioEncerramento, QStringLiteral("São Paulo"));
}

TEST_F(MDFEncerraView, BuscaNosCombosBackspaceEEsc)
{
    auto janela = Abre(Manifesto(1));
    // Outra UF pela busca: os municípios acompanham, nenhum escolhido.
    janela->ComboBoxUF->setFocus();
    QTest::keyClicks(janela->ComboBoxUF, QStringLiteral("PR"));
    EXPECT_EQ(janela->ComboBoxUF->currentText(), QStringLiteral("PR"));
    // The two rows are Curitiba and Londrina from SetUp, so this count needs a database with no
    // other PR municipality.
    EXPECT_EQ(janela->ComboBoxMunicipio->count(), 2);
    EXPECT_EQ(janela->ComboBoxMunicipio->currentIndex(), -1);

    janela->ComboBoxMunicipio->setFocus();
    QTest::keyClicks(janela->ComboBoxMunicipio, QStringLiteral("CUR"));
    EXPECT_EQ(janela->ComboBoxMunicipio->currentText(), QStringLiteral("Curitiba"));
    // Backspace must drop the typed prefix along with the selection. If "CUR" were kept, the next
    // "L" would extend it and Londrina would not be found.
    QTest::keyClick(janela->ComboBoxMunicipio, Qt::Key_Backspace);
    EXPECT_EQ(janela->ComboBoxMunicipio->currentIndex(), -1);
    // A busca recomeçou: "L" acha Londrina.
    QTest::keyClicks(janela->ComboBoxMunicipio, QStringLiteral("L"));
    EXPECT_EQ(janela->ComboBoxMunicipio->currentText(), QStringLiteral("Londrina"));

    // Esc closes the window without confirming and without asking anything, even though a
    // municipality is selected by now.
    QTest::keyClick(janela->ComboBoxMunicipio, Qt::Key_Escape);
    EXPECT_FALSE(janela->isVisible());
    EXPECT_FALSE(janela->Confirmado);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

}  // namespace mdf_encerra_view_test
