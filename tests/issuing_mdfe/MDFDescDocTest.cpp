// Chaves de acesso dos municípios de descarga: redução e conferência da
// chave, modelo pelo tipo de emitente, repetição no manifesto inteiro, limite
// por município, contagens e a busca dos documentos autorizados que ainda não
// estão no manifesto.
#include "bridge/QuorDox.h"
#include "issuing/mdfe/model.mdf_desc_doc.h"
#include "issuing/mdfe/model.mdf_filhos.h"
#include "issuing/mdfe/view.busca_chave.h"
#include "widgets/libBotao.h"
#include "masterdata/view.grade_titulos.h"
#include "platform/DocumentosBR.h"
#include "tests/issuing_mdfe/MDFTeste.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace mdf_desc_doc_test {

namespace {

// Chave de 44 com o dígito certo: SP, 11/2026, CNPJ válido, modelo, série 1.
QString Chave(int modelo, int numero, const QString& cnpj = QStringLiteral("11222333000181"))
{
    // The pieces add up to 43 characters: 6 + 14 + 2 + 3 + 9 + 9. The model and number are padded
    // with zeros, so model 1 becomes "01" and number 10 becomes "000000010"; without that the key
    // would have the wrong length.
    const QString base = QStringLiteral("352611") + cnpj + QStringLiteral("%1").arg(modelo, 2, 10, QLatin1Char('0')) +
                         QStringLiteral("001") + QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')) +
                         QStringLiteral("112345678");
    // The digit is worked out over the 43 characters before it, so a key for a model the MDF-e
    // does not carry is still well formed and is refused for its model alone.
    return base + QString::number(DigitoModulo11(base));
}

// Fixture with direct inserts for the parents of a key: a draft manifest and its unloading
// municipalities. The keys themselves go through the model under test, except where a test needs
// bulk rows.
class MDFDescDoc : public TesteMDF {
protected:
    int Rascunho(int tpEmit)
    {
        // Each draft takes the next number, so several manifests can live in series 1 within one
        // test.
        return InsereMDF(1, ++numero, 0, QStringLiteral("TPEMIT"), QString::number(tpEmit));
    }
    int Descarga(int idMDFe, int codigo = 4106902)
    {
        // Written straight to the table, with just the columns the key tests need; the returned ID
        // is what adiciona receives.
        return InsereID(QStringLiteral("INSERT INTO MDFE_DESCARGA (ID_MDFE, CMUNDESCARGA, XMUNDESCARGA) VALUES (%1, %2, "
                                       "'X') RETURNING ID")
                            .arg(idMDFe)
                            .arg(codigo));
    }
    // Counts the whole table, so it is meant to be compared before and after an operation rather
    // than read as the keys of one manifest.
    int ContaChaves() { return Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE_DESC_DOC")); }
    // Gives the text when there is exactly one warning; otherwise a description with the count and
    // all the texts, which fails the comparison and shows what came. It also clears the dialogs,
    // so a second call in a row would report zero.
    QString UnicoAviso()
    {
        const QStringList a = dialogos.Avisos();
        dialogos.Limpa();
        return a.size() == 1 ? a.first() : QStringLiteral("<%1 avisos: %2>").arg(a.size()).arg(a.join('|'));
    }
    int numero = 0;
};

TEST_F(MDFDescDoc, ChaveConferidaAntesDeGravar)
{
    const QString nfe = Chave(55, 10);
    // Makes sure the built key is valid to begin with; otherwise the refusals below could have
    // another cause than the one each case sets up.
    ASSERT_TRUE(TDoxTools().ValidaChave(nfe, false));
    QString digitoErrado = nfe;
    // Takes the next digit, with 9 wrapping to 0, so the result is still a digit but differs from
    // the right one whatever the key is.
    digitoErrado[43] = QChar('0' + (nfe.at(43).digitValue() + 1) % 10);
    QString base65 = Chave(65, 1);
    QString base01 = Chave(1, 1);
    const int misto = Rascunho(0);
    const int desc = Descarga(misto);
    struct Caso {
        int idDescarga;
        QString chave;
        QString aviso; // vazio: grava
    };
    // The order matters, as the cases share one database: the key is first saved from its
    // punctuated form, and the next two cases then find it already there, the second of them under
    // another municipality of the same manifest. The municipalities and the second manifest are
    // created while the table is being built.
    const Caso casos[] = {
        {0, nfe, QStringLiteral("Informe o município de descarga do documento!")},
        {desc, nfe.left(43), QStringLiteral("A chave de acesso tem que ter 44 caracteres (a informada tem 43)!")},
        {desc, digitoErrado,
         QStringLiteral("Chave de acesso inválida! Confira os 44 caracteres — o dígito verificador, o código da UF, o "
                        "mês/ano de emissão ou o CNPJ/CPF do emitente não conferem.")},
        {desc, base65,
         QStringLiteral("O MDF-e só transporta NF-e (modelo 55) e CT-e (modelo 57). Esta chave é do modelo 65.")},
        {desc, base01,
         QStringLiteral("O MDF-e só transporta NF-e (modelo 55) e CT-e (modelo 57). Esta chave é do modelo 01.")},
        {987654, nfe, QStringLiteral("O registro não existe mais, ou o MDF-e dele foi excluído!")},
        // Com prefixo, pontos e espaços: reduzida aos 44 e gravada assim.
        {desc, QStringLiteral("NFe ") + nfe.left(20) + QStringLiteral(".") + nfe.mid(20), QString()},
        {desc, nfe, QStringLiteral("Esta chave já está lançada neste MDF-e!")},
        {Descarga(misto, 3550308), nfe, QStringLiteral("Esta chave já está lançada neste MDF-e!")},
        {desc, Chave(57, 10), QString()}, // tipo 0 aceita os dois modelos
        {Descarga(Rascunho(2)), nfe, QString()}, // outro manifesto: aceita
    };
    for (const Caso& c : casos) {
        const int antes = ContaChaves();
        // An empty aviso stands for success, so one field decides the expected result, the row
        // count and whether a warning is due.
        EXPECT_EQ(NovoMDFDescDocModel()->adiciona(c.idDescarga, c.chave), c.aviso.isEmpty()) << c.chave.toStdString();
        EXPECT_EQ(ContaChaves(), antes + (c.aviso.isEmpty() ? 1 : 0)) << c.chave.toStdString();
        if (c.aviso.isEmpty()) {
            EXPECT_TRUE(dialogos.Avisos().isEmpty()) << dialogos.Avisos().join('|').toStdString();
        }
        else EXPECT_EQ(UnicoAviso(), c.aviso);
        dialogos.Limpa();
    }
    QStandardItemModel d;
    NovoMDFDescDocModel()->get(d, desc);
    // Three cases saved a key, but one of them in another manifest, so this municipality holds
    // two: the NF-e and the CT-e.
    ASSERT_EQ(d.rowCount(), 2);
    // The stored key equals the plain one although it was entered with "NFe ", a dot and spaces.
    EXPECT_EQ(d.index(0, 3).data().toString(), nfe);
    EXPECT_EQ(d.index(0, 4).data().toString(), "NF-e");
    EXPECT_EQ(d.index(1, 2).data().toInt(), 57);
    EXPECT_EQ(d.index(1, 4).data().toString(), "CT-e");
}

TEST_F(MDFDescDoc, TipoDeEmitenteEscolheOModelo)
{
    const QString transportadora = QStringLiteral("Este MDF-e é de transportadora (tipo de emitente 1) e só aceita chaves "
                                                  "de CT-e (modelo 57). Nota fiscal aqui é rejeição 638 da SEFAZ.");
    const QString carga = QStringLiteral("Este MDF-e não é de prestação de serviço de transporte (tipo de emitente 2 ou "
                                         "3) e só aceita chaves de NF-e (modelo 55). CT-e aqui é rejeição 639/540 da SEFAZ.");
    struct Caso {
        int tpEmit;
        int modelo;
        QString aviso;
    };
    // Type 1 takes model 57 alone, types 2 and 3 take 55 alone, and type 4 takes both; each pair
    // is tried in both directions.
    const Caso casos[] = {
        {1, 55, transportadora}, {1, 57, QString()}, {2, 57, carga}, {2, 55, QString()},
        {3, 57, carga},          {3, 55, QString()}, {4, 55, QString()}, {4, 57, QString()},
    };
    for (const Caso& c : casos) {
        // A new manifest per case, because the same keys come back under several types and would
        // otherwise be refused as repeated.
        const int desc = Descarga(Rascunho(c.tpEmit));
        EXPECT_EQ(NovoMDFDescDocModel()->adiciona(desc, Chave(c.modelo, 5)), c.aviso.isEmpty()) << c.tpEmit << " " << c.modelo;
        if (c.aviso.isEmpty()) {
            EXPECT_TRUE(dialogos.Avisos().isEmpty());
        }
        else EXPECT_EQ(UnicoAviso(), c.aviso);
        dialogos.Limpa();
    }
}

TEST_F(MDFDescDoc, LimitePorMunicipioContagensETrava)
{
    const int id = Rascunho(2);
    const int cheia = Descarga(id);
    const int outra = Descarga(id, 3550308);
    {
        // The inner block ends this connection's use before the model works, and the explicit
        // commit makes the rows visible to it.
        TQuorDB db;
        // The loop runs inside the database, so 20000 rows cost one statement. They skip the
        // model's checks, which is why a key of 'K' and model 57 in a type 2 manifest can be
        // there.
        db.Query.SetSQL(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 20000) DO BEGIN "
                                       "INSERT INTO MDFE_DESC_DOC (ID_DESCARGA, MODELO, CHAVE) VALUES (%1, 57, 'K'); "
                                       "I = I + 1; END END")
                            .arg(cheia));
        db.Query.ExecSQL();
        db.Conexao.Commit();
    }
    // The municipality already holds exactly 20000, so this would be number 20001; the limit
    // itself is still allowed.
    EXPECT_FALSE(NovoMDFDescDocModel()->adiciona(cheia, Chave(55, 1)));
    EXPECT_EQ(UnicoAviso(), QStringLiteral("O MDF-e aceita no máximo 20000 documentos por município de descarga!"));
    EXPECT_TRUE(NovoMDFDescDocModel()->adiciona(outra, Chave(55, 1))); // as chaves de outro município não contam

    auto m = NovoMDFDescDocModel();
    // The count covers all municipalities of the manifest and separates the models: 20000 of model
    // 57 in one, a single 55 in the other.
    EXPECT_EQ(m->contaPorModelo(id, 57), 20000);
    EXPECT_EQ(m->contaPorModelo(id, 55), 1);
    EXPECT_EQ(m->contaPorModelo(0, 55), 0);
    // The lookup reduces the key the same way the insertion does, so a prefix makes no difference,
    // while 43 characters or manifest 0 simply give false.
    EXPECT_TRUE(m->existeChave(id, QStringLiteral("NFe") + Chave(55, 1)));
    EXPECT_FALSE(m->existeChave(id, Chave(55, 2)));
    EXPECT_FALSE(m->existeChave(id, Chave(55, 1).left(43)));
    EXPECT_FALSE(m->existeChave(0, Chave(55, 1)));

    // Autorizado: nem inclui nem remove.
    const int idChave = Inteiro(QStringLiteral("SELECT ID FROM MDFE_DESC_DOC WHERE ID_DESCARGA = %1").arg(outra));
    banco.Executa(QStringLiteral("UPDATE MDFE SET SITUACAO = 2 WHERE ID = %1").arg(id));
    dialogos.Limpa();
    EXPECT_FALSE(m->adiciona(outra, Chave(55, 3)));
    EXPECT_FALSE(m->remove(idChave));
    // One warning for each refused operation: neither the insertion nor the removal fails
    // silently.
    EXPECT_EQ(dialogos.Avisos().size(), 2);
    dialogos.Limpa();
    // With situation 3 the manifest can be changed again. The removal with id 0 comes first and
    // shows that the missing id has its own message, apart from the lock.
    banco.Executa(QStringLiteral("UPDATE MDFE SET SITUACAO = 3 WHERE ID = %1").arg(id));
    EXPECT_FALSE(m->remove(0));
    EXPECT_EQ(UnicoAviso(), QStringLiteral("Informe o documento a remover!"));
    EXPECT_TRUE(m->remove(idChave));
    EXPECT_FALSE(m->existeChave(id, Chave(55, 1)));
}

// Adds documents that the search can find and a shortcut that reduces its result to the list of
// keys.
class MDFBusca : public MDFDescDoc {
protected:
    // NF ou CT-e gravado direto; devolve a chave.
    QString Documento(const QString& tabela, int modelo, int num, int situacao, const QDate& emissao,
                      const QString& destinatario, bool comChave = true)
    {
        const QString chave = comChave ? Chave(modelo, num) : QString();
        const bool cte = tabela == QLatin1String("CTE");
        // The first arg call fills the table and column names, the next ones fill the lowest
        // marker left. "%10" is marker ten, followed by a literal ".5": number 1001 becomes a
        // total of 10010.5, so the total can be told from the number.
        banco.Executa(QStringLiteral("INSERT INTO %1 (MODELO, SERIE, %2, SITUACAO, CHAVE, DATA_EMISSAO, DEST_XNOME, "
                                     "DEST_XMUN, DEST_UF, %3) VALUES (%4, 1, %5, %6, %7, '%8', '%9', 'CURITIBA', 'PR', "
                                     "%10.5)")
                          .arg(tabela, cte ? "NCT" : "NNF", cte ? "VTPREST" : "VNF")
                          .arg(modelo)
                          .arg(num)
                          .arg(situacao)
                          .arg(comChave ? "'" + chave + "'" : QStringLiteral("NULL"))
                          .arg(emissao.toString(Qt::ISODate), destinatario)
                          .arg(num * 10));
        return chave;
    }
    QStringList Chaves(int idMDFe, const QString& filtro, QDate de = QDate(2026, 11, 1), QDate ate = QDate(2026, 11, 30))
    {
        QStandardItemModel d;
        NovoMDFDescDocModel()->busca(d, idMDFe, de, ate, filtro);
        QStringList r;
        // The key is the last column of the result, as the column list checked in FiltrosDaBusca
        // confirms.
        const int col = d.columnCount() - 1;
        for (int i = 0; i < d.rowCount(); ++i) r << d.index(i, col).data().toString();
        return r;
    }
};

TEST_F(MDFBusca, FiltrosDaBusca)
{
    const QDate dia(2026, 11, 10);
    // Two notes satisfy all the conditions; each of the next four misses one: situation, key,
    // period or model. The CT-e is left for the transport company's manifest.
    const QString a = Documento("NF", 55, 1001, 2, dia, "MERCADO BOA VISTA");
    const QString b = Documento("NF", 55, 1002, 2, dia.addDays(1), "PADARIA CENTRAL");
    Documento("NF", 55, 1003, 1, dia, "NAO AUTORIZADA");
    Documento("NF", 55, 1004, 2, dia, "SEM CHAVE", false);
    Documento("NF", 55, 1005, 2, QDate(2026, 10, 1), "FORA DO PERIODO");
    Documento("NF", 65, 1006, 2, dia, "NFCE");
    const QString ct = Documento("CTE", 57, 2001, 2, dia, "TRANSPORTADO");

    const int carga = Rascunho(2);
    EXPECT_EQ(Chaves(carga, ""), QStringList({b, a})); // mais novo primeiro
    // Part of the name is enough, and lower case finds the upper-case record.
    EXPECT_EQ(Chaves(carga, "boa vis"), QStringList({a}));
    EXPECT_EQ(Chaves(carga, "1002"), QStringList({b}));         // pelo número
    EXPECT_EQ(Chaves(carga, a.left(40)), QStringList({a}));      // começo da chave, grande demais para inteiro
    EXPECT_EQ(Chaves(carga, QString(45, '3')), QStringList());   // mais de 44 dígitos
    EXPECT_EQ(Chaves(carga, a), QStringList({a}));                // a chave inteira
    // Both ends of the period are included: a range of a single day still finds the document
    // issued on it.
    EXPECT_EQ(Chaves(carga, "", dia.addDays(1), dia.addDays(1)), QStringList({b}));
    // Without an existing manifest there is no issuer type to choose the model by, and the list
    // comes back empty, not with all documents.
    EXPECT_EQ(Chaves(0, ""), QStringList());
    EXPECT_EQ(Chaves(999999, ""), QStringList());

    // Já no manifesto: sai da lista; em outro manifesto continua.
    const int desc = Descarga(carga);
    ASSERT_TRUE(NovoMDFDescDocModel()->adiciona(desc, a));
    EXPECT_EQ(Chaves(carga, ""), QStringList({b}));
    // Type 3 also carries NF-e, so the note used in the first manifest is offered again here.
    EXPECT_EQ(Chaves(Rascunho(3), ""), QStringList({b, a}));

    // Transportadora: CT-e com o rótulo, o número e o total do CT-e.
    QStandardItemModel d;
    NovoMDFDescDocModel()->busca(d, Rascunho(1), QDate(2026, 11, 1), QDate(2026, 11, 30), "");
    ASSERT_EQ(d.rowCount(), 1);
    QStringList colunas;
    for (int c = 0; c < d.columnCount(); ++c) colunas << d.horizontalHeaderItem(c)->text();
    EXPECT_EQ(colunas, QStringList({"MODELO", "DOCUMENTO", "SERIE", "NUMERO", "DATA_EMISSAO", "DESTINATARIO", "MUNICIPIO",
                                    "UF", "VALOR", "CHAVE"}));
    EXPECT_EQ(d.index(0, 1).data().toString(), "CT-e");
    EXPECT_EQ(d.index(0, 3).data().toInt(), 2001);
    // 2001 * 10 with the ".5" gives 20010.5. Both sides go through Currency, so the number of
    // decimals in the returned text does not matter.
    EXPECT_EQ(Currency::DeTexto(d.index(0, 8).data().toString()), Currency::DeTexto(QStringLiteral("20010.5")));
    EXPECT_EQ(d.index(0, 9).data().toString(), ct);
}

// A janela de escolha, pelas teclas: lista do período ao abrir, busca
// pendente feita pelo Enter antes de escolher, Esc sem escolha, aviso do
// período invertido e lista vazia que não escolhe nada.
class MDFBuscaChaveTela : public MDFBusca {
protected:
    void SetUp() override
    {
        MDFBusca::SetUp();
        // The window opens on the last 30 days, so the dates are relative to today: two and one
        // days ago fall inside, 40 days ago falls outside.
        const QDate hoje = QDate::currentDate();
        a = Documento("NF", 55, 1001, 2, hoje.addDays(-2), "MERCADO BOA VISTA");
        b = Documento("NF", 55, 1002, 2, hoje.addDays(-1), "PADARIA CENTRAL");
        Documento("NF", 55, 1003, 2, hoje.addDays(-40), "ANTIGA");
        id = Rascunho(2);
    }
    QString a, b;
    int id = 0;
};

TEST_F(MDFBuscaChaveTela, AbreComOPeriodoEEnterFazABuscaPendenteEEscolhe)
{
    TBuscaChaveView v;
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Selecione o documento transportado..."));
    EXPECT_EQ(v.dtpDe->date(), QDate::currentDate().addDays(-30));
    EXPECT_EQ(v.dtpAte->date(), QDate::currentDate());
    EXPECT_EQ(v.EditBusca->maxLength(), 60);
    EXPECT_EQ(v.TimerBusca->interval(), 300);
    // The manifest has to be set before exec(), because the list is already loaded when the window
    // appears.
    v.IdMDFe = id;
    QStringList aoAbrir, titulos;
    QString valor;
    // exec() blocks until the window closes, so the steps run from this callback while it is open.
    // What they read is kept in outer variables and compared afterwards.
    AoAbrirJanelaModal([&](QWidget*) {
        EXPECT_EQ(v.focusWidget(), v.EditBusca);
        for (int i = 0; i < v.BufDados->rowCount(); ++i)
            aoAbrir << ValorGrade(*v.BufDados, i, QStringLiteral("CHAVE"));
        QHeaderView* h = v.DBGridDados->horizontalHeader();
        // Walks the columns in the order shown on screen and skips hidden ones: ten come from the
        // search, nine have a title here, and MODELO is the one left out.
        for (int k = 0; k < h->count(); ++k)
            if (!h->isSectionHidden(h->logicalIndex(k)))
                titulos << v.DBGridDados->model()->headerData(h->logicalIndex(k), Qt::Horizontal).toString();
        const int colValor = ColunaGrade(*v.BufDados, QStringLiteral("VALOR"));
        valor = v.DBGridDados->model()->index(0, colValor).data().toString();
        QTest::keyClicks(v.EditBusca, QStringLiteral("boa vista"));
        ASSERT_TRUE(v.TimerBusca->isActive());
        // Pressed while the 300 ms timer is still running. If Enter chose without searching first,
        // it would take the first row of the old list, which is the note in b.
        QTest::keyClick(v.EditBusca, Qt::Key_Return);
    });
    v.exec();
    EXPECT_EQ(aoAbrir, QStringList({b, a}));
    EXPECT_EQ(titulos, QStringList({"Doc.", "Série", "Número", "Emissão", "Destinatário", "Município", "UF", "Valor",
                                    "Chave de acesso"}));
    // Note 1002 is the newest, so it is in the first row: 1002 * 10 with ".5" is 10020.5, shown in
    // Brazilian format.
    EXPECT_EQ(valor, QStringLiteral("10.020,50"));
    EXPECT_EQ(v.result(), int(QDialog::Accepted));
    EXPECT_EQ(v.ChaveSelecionada, a);
}

TEST_F(MDFBuscaChaveTela, EscNaoEscolheESetasAndamNaLista)
{
    TBuscaChaveView v;
    v.IdMDFe = id;
    int linha = -1;
    AoAbrirJanelaModal([&](QWidget*) {
        // The key goes to the search box, yet the list moves: from row 0, current on opening, to
        // row 1.
        QTest::keyClick(v.EditBusca, Qt::Key_Down);
        linha = v.DBGridDados->currentIndex().row();
        QTest::keyClick(v.EditBusca, Qt::Key_Escape);
    });
    v.exec();
    EXPECT_EQ(linha, 1);
    EXPECT_EQ(v.result(), int(QDialog::Rejected));
    // Walking through the list is not choosing: the key stays empty even with a row selected.
    EXPECT_TRUE(v.ChaveSelecionada.isEmpty());
}

TEST_F(MDFBuscaChaveTela, PeriodoInvertidoAvisaEListaVaziaNaoEscolhe)
{
    TBuscaChaveView v;
    v.IdMDFe = id;
    // Called directly, without showing the window, to have two rows on screen that the inverted
    // period must then clear.
    v.CarregaDados();
    ASSERT_EQ(v.BufDados->rowCount(), 2);
    v.dtpDe->setDate(QDate::currentDate().addDays(1));
    EXPECT_TRUE(v.TimerBusca->isActive());
    // Runs the timer's handler at once instead of waiting for the interval; the check before it
    // proves that changing the date had scheduled the search.
    v.TimerBuscaTimer();
    // The old rows are dropped together with the warning, so a document from the previous period
    // cannot be picked.
    EXPECT_EQ(v.BufDados->rowCount(), 0);
    EXPECT_FALSE(v.btnSelecionar->isEnabled());
    ASSERT_EQ(dialogos.Avisos().size(), 1);
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("TBuscaChaveView - CarregaDados"));
    EXPECT_EQ(dialogos.Avisos().first(), QStringLiteral("A data inicial do período não pode ser maior que a final!"));
    dialogos.Limpa();

    // Filtro sem resultado: Enter e duplo clique não fecham a janela.
    v.dtpDe->setDate(QDate::currentDate().addDays(-30));
    v.EditBusca->setText(QStringLiteral("ninguem"));
    bool aberta = false;
    AoAbrirJanelaModal([&](QWidget*) {
        QTest::keyClick(v.EditBusca, Qt::Key_Return);
        // Read after each attempt, since a choice would have closed the window; both must leave it
        // open for aberta to stay true.
        aberta = v.isVisible();
        v.btnSelecionarClick();
        aberta = aberta && v.isVisible();
        // Ends the modal loop; with nothing to choose, exec() would otherwise not return.
        QTest::keyClick(v.EditBusca, Qt::Key_Escape);
    });
    v.exec();
    EXPECT_TRUE(aberta);
    EXPECT_FALSE(v.btnSelecionar->isEnabled());
    EXPECT_TRUE(v.ChaveSelecionada.isEmpty());
    // An empty result is an ordinary answer and brings no warning, unlike the inverted period.
    EXPECT_TRUE(dialogos.Avisos().isEmpty());
}

} // namespace

}  // namespace mdf_desc_doc_test
