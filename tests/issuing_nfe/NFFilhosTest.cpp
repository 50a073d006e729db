// Filhos da NF: pagamentos, volumes, duplicatas (com a geração de parcelas),
// documentos referenciados e eventos.
#include "fiscal/engine/DoxDFeUtil.h"
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/model.nf_pag.h"
#include "issuing/nfe/model.nf_ref.h"
#include "tests/issuing_nfe/NFTeste.h"

#include <QStandardItemModel>

namespace nf_filhos_test {

namespace {

// Exercises the models that keep the child records of an NF: payments, volumes, instalments,
// referenced documents and events. The tests share one pattern: insert a note, add valid children,
// try refused input, then reload the rows into a QStandardItemModel and compare the stored values.
// Refusals return false and leave a message in dialogos, which is cleared beforehand wherever the
// exact warnings are compared. Cells are looked up by column name, and money is compared as
// Currency, whose raw unit is a ten-thousandth. Some tests change SITUACAO directly in the
// database to check that the note's state blocks changes to its children.
class NFFilhos : public TesteNF {
protected:
    // Valor de uma célula pelo nome da coluna.
    static QVariant Celula(const QStandardItemModel& d, int linha, const QString& coluna)
    {
        for (int c = 0; c < d.columnCount(); ++c)
            if (d.headerData(c, Qt::Horizontal).toString() == coluna) return d.data(d.index(linha, c));
        // A wrong column name also returns an invalid QVariant, just as a NULL cell may. The
        // recorded failure keeps a typo from passing as an expected NULL.
        ADD_FAILURE() << "coluna " << coluna.toStdString();
        return {};
    }
    static Currency Valor(const QStandardItemModel& d, int linha, const QString& coluna)
    {
        // Text that cannot be parsed becomes -0.0001, a value no test expects, so it is not
        // mistaken for zero.
        return Currency::DeTexto(Celula(d, linha, coluna).toString()).value_or(Currency::DeBruto(-1));
    }
    // Chave válida de uma NF-e (CNPJ 11.222.333/0001-81).
    static QString ChaveValida(int numero = 1)
    {
        // The CNPJ, the state code and the date are fixed, so the key is the same for the same
        // number and the tests can damage known positions of it.
        return MontarChaveAcesso(35, QStringLiteral("11222333000181"), 1, QDateTime(QDate(2024, 3, 10), QTime(10, 0)),
                                 numero, 1, 12345678, 55);
    }
};

TEST_F(NFFilhos, Pagamentos)
{
    const int nf = InsereNF(65, QStringLiteral("1"), 1);
    auto m = NovoNFPagModel();
    // Form 90 means no payment: the 50 passed here is accepted but stored as zero, as checked
    // below.
    EXPECT_TRUE(m->adiciona(nf, 90, 0, Currency(50), Currency(), QStringLiteral("  "), QString(), QString()));
    EXPECT_TRUE(m->adiciona(nf, 1, 0, Currency::DeBruto(100050), Currency::DeBruto(25), QString(), QString(), QString()));
    EXPECT_TRUE(m->adiciona(nf, 99, 3, Currency(5), Currency(), QStringLiteral(" PIX "), QStringLiteral("A1"),
                            QStringLiteral("12345678000195")));
    // Every row breaks a single rule, so the message shows which check refused it. Zero and
    // negative values share the same message.
    const struct {
        int nf, tpag;
        Currency valor;
        QString mensagem;
    } recusas[] = {
        {0, 1, Currency(1), QStringLiteral("Informe a NF do pagamento!")},
        {nf, 0, Currency(1), QStringLiteral("Informe a forma de pagamento!")},
        {nf, 1, Currency(), QStringLiteral("Informe um valor de pagamento maior que zero!")},
        {nf, 3, Currency(-1), QStringLiteral("Informe um valor de pagamento maior que zero!")},
    };
    for (const auto& r : recusas) {
        dialogos.Limpa();
        EXPECT_FALSE(m->adiciona(r.nf, r.tpag, 0, r.valor, Currency(), QString(), QString(), QString()));
        EXPECT_EQ(dialogos.Avisos(), QStringList{r.mensagem});
        // Only the start of the title is compared, because a source line number follows it and
        // changes with any edit of the model.
        EXPECT_TRUE(dialogos.Ultimo().Titulo.startsWith(QStringLiteral("TNFPagModel - adiciona: Linha: ")));
    }

    QStandardItemModel d;
    m->get(d, nf);
    ASSERT_EQ(d.rowCount(), 3);
    EXPECT_EQ(Valor(d, 0, QStringLiteral("VPAG")), Currency());
    EXPECT_FALSE(Celula(d, 0, QStringLiteral("XPAG")).isValid()); // só espaços: NULL
    EXPECT_EQ(Celula(d, 0, QStringLiteral("FORMA")).toString(), QStringLiteral("SEM PAGAMENTO"));
    // Raw 100050 is 10.005 and is stored as 10.01, so the half cent goes up here.
    // ParcelasEmCentavos below sends halves to the even cent, and the two rules should not be
    // swapped.
    EXPECT_EQ(Valor(d, 1, QStringLiteral("VPAG")), Currency::DeBruto(100100)); // 10,005 -> 10,01
    EXPECT_EQ(Valor(d, 1, QStringLiteral("VTROCO")), Currency());               // 0,0025 -> 0,00
    // A zero code and an empty text are stored as NULL, not as 0 or "".
    EXPECT_FALSE(Celula(d, 1, QStringLiteral("TBAND")).isValid());
    EXPECT_FALSE(Celula(d, 1, QStringLiteral("CAUT")).isValid());
    // Trimming only decides whether the text is blank. A text with content keeps its outer spaces.
    EXPECT_EQ(Celula(d, 2, QStringLiteral("XPAG")).toString(), QStringLiteral(" PIX "));
    EXPECT_EQ(Celula(d, 2, QStringLiteral("SEQ")).toInt(), 3);

    // Remover: de nota editável sim; de nota autorizada não.
    const int idPag = Celula(d, 0, QStringLiteral("ID")).toInt();
    dialogos.Limpa();
    EXPECT_TRUE(m->remove(idPag));
    // The second removal finds no row, which counts as a refusal with a message and not as a
    // silent success.
    EXPECT_FALSE(m->remove(idPag));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("O registro não existe mais, ou a NF dele foi excluída!")});
    // Situation 2 stands for the authorised note, which closes its payments to both removal and
    // insertion.
    banco.Executa(QStringLiteral("UPDATE NF SET SITUACAO = 2 WHERE ID = %1").arg(nf));
    dialogos.Limpa();
    // The model d still holds the load made before the first removal, so row 1 is still the second
    // payment.
    EXPECT_FALSE(m->remove(Celula(d, 1, QStringLiteral("ID")).toInt()));
    EXPECT_FALSE(m->adiciona(nf, 1, 0, Currency(1), Currency(), QString(), QString(), QString()));
    // One warning for the refused removal and one for the refused insertion.
    EXPECT_EQ(dialogos.Avisos().size(), 2);
    m->get(d, nf);
    // Three payments less the one removed while the note was editable; the refused calls changed
    // nothing.
    EXPECT_EQ(d.rowCount(), 2);
}

TEST_F(NFFilhos, Volumes)
{
    const int nf = InsereNF(55, QStringLiteral("1"), 1);
    auto m = NovoNFVolModel();
    // A single filled field is enough for a volume. Here it is only the gross weight, and the zero
    // quantity and net weight come back as NULL.
    EXPECT_TRUE(m->adiciona(nf, 0, QString(), QString(), QString(), 0, 12.5));
    EXPECT_TRUE(m->adiciona(nf, 3, QStringLiteral("CAIXA"), QStringLiteral(" "), QStringLiteral("1-3"), 1.234, 0));
    dialogos.Limpa();
    // A blank text and zeros do not count as data, so nothing is left to store.
    EXPECT_FALSE(m->adiciona(nf, 0, QStringLiteral(" "), QString(), QString(), 0, 0));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Informe ao menos um dado do volume!")});
    QStandardItemModel d;
    m->get(d, nf);
    ASSERT_EQ(d.rowCount(), 2);
    EXPECT_FALSE(Celula(d, 0, QStringLiteral("QVOL")).isValid());
    EXPECT_EQ(Valor(d, 0, QStringLiteral("PESOB")), Currency::DeBruto(125000));
    EXPECT_FALSE(Celula(d, 0, QStringLiteral("PESOL")).isValid());
    EXPECT_EQ(Celula(d, 1, QStringLiteral("QVOL")).toInt(), 3);
    EXPECT_FALSE(Celula(d, 1, QStringLiteral("MARCA")).isValid());
    // Weights keep more than two decimals: 1.234 comes back as raw 12340, without being rounded to
    // cents as payments are.
    EXPECT_EQ(Valor(d, 1, QStringLiteral("PESOL")), Currency::DeBruto(12340));
    EXPECT_TRUE(m->remove(Celula(d, 0, QStringLiteral("ID")).toInt()));
    m->get(d, nf);
    EXPECT_EQ(d.rowCount(), 1);
}

TEST_F(NFFilhos, ParcelasEmCentavos)
{
    // The value is first rounded to cents and then divided, with the leftover cents going to the
    // first instalments. For raw 100100 that is 1001 cents in 4: 250 each with 1 left over, so
    // 251, 250, 250, 250. The sum therefore always matches the rounded total. An empty list means
    // the split is impossible: no instalments, or less than one cent for each.
    const struct {
        int64_t bruto;
        int n;
        QList<int64_t> esperado;
    } casos[] = {
        {1000000, 3, {3334, 3333, 3333}},
        {100000, 4, {250, 250, 250, 250}},
        {100100, 4, {251, 250, 250, 250}},
        {200, 3, {}},                  // 0,02 em 3: menos de um centavo cada
        {50, 1, {}},                   // 0,005 -> 0 centavos (metade para o par)
        {150, 1, {2}},                 // 0,015 -> 2 centavos (metade para o par)
        {250, 1, {2}},                 // 0,025 -> 2 centavos
        {251, 1, {3}},
        {1000000, 1, {10000}},
        {1000000, 0, {}},
    };
    // The raw value and the count are printed because several rows differ only in how they round:
    // raw 250 is 2.5 cents and gives 2, raw 251 gives 3.
    for (const auto& c : casos)
        EXPECT_EQ(ParcelasEmCentavos(Currency::DeBruto(c.bruto), c.n), c.esperado) << c.bruto << " em " << c.n;
}

TEST_F(NFFilhos, DuplicatasGeradasSubstituemAsAnteriores)
{
    const int nf = InsereNF(55, QStringLiteral("1"), 1);
    auto m = NovoNFDupModel();
    ASSERT_TRUE(m->adiciona(nf, QStringLiteral(" 9 "), QDate(2024, 1, 1), Currency(1)));
    // Generating replaces the note's whole set, so the instalment " 9 " added just before has to
    // disappear, leaving three rows instead of four.
    ASSERT_TRUE(m->gera(nf, 3, Currency::DeBruto(1000000), QDate(2024, 1, 30)));
    QStandardItemModel d;
    m->get(d, nf);
    ASSERT_EQ(d.rowCount(), 3);
    const QStringList numeros = {QStringLiteral("001"), QStringLiteral("002"), QStringLiteral("003")};
    // Dates are counted from the first due date and not from the previous one. February is cut to
    // the 29th, but March returns to the 30th.
    const QList<QDate> datas = {QDate(2024, 1, 30), QDate(2024, 2, 29), QDate(2024, 3, 30)};
    // 100.00 in 3 gives 33.34, 33.33 and 33.33; the extra cent falls on the first.
    const QList<Currency> valores = {Currency::DeBruto(333400), Currency::DeBruto(333300), Currency::DeBruto(333300)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Celula(d, i, QStringLiteral("NDUP")).toString(), numeros[i]);
        EXPECT_EQ(Celula(d, i, QStringLiteral("DVENC")).toDate(), datas[i]);
        EXPECT_EQ(Valor(d, i, QStringLiteral("VDUP")), valores[i]);
    }

    // Recusas não mexem no que está gravado.
    const struct {
        int n;
        Currency valor;
        QString mensagem;
    } recusas[] = {
        {3, Currency(), QStringLiteral("A NF não tem valor a parcelar!")},
        {3, Currency::DeBruto(200), QStringLiteral("Valor insuficiente para a quantidade de duplicatas informada!")},
    };
    for (const auto& r : recusas) {
        dialogos.Limpa();
        // The refusal has to come before the old instalments are deleted, otherwise a failed
        // attempt would leave the note without any.
        EXPECT_FALSE(m->gera(nf, r.n, r.valor, QDate(2024, 1, 31)));
        EXPECT_EQ(dialogos.Avisos(), QStringList{r.mensagem});
    }
    // A count of zero is refused even with a valid amount.
    EXPECT_FALSE(m->gera(nf, 0, Currency(10), QDate(2024, 1, 31)));
    banco.Executa(QStringLiteral("UPDATE NF SET SITUACAO = 2 WHERE ID = %1").arg(nf));
    EXPECT_FALSE(m->gera(nf, 1, Currency(10), QDate(2024, 1, 31)));
    // The first set survives all the refused attempts, including the one made with the note in
    // situation 2.
    m->get(d, nf);
    EXPECT_EQ(d.rowCount(), 3);

    // Um mês a mês a partir de 31 de janeiro volta ao dia 31.
    const int outra = InsereNF(55, QStringLiteral("1"), 2);
    ASSERT_TRUE(m->gera(outra, 4, Currency(100), QDate(2023, 1, 31)));
    m->get(d, outra);
    // 2023 is not a leap year, so 31 January leads to 28 February; April, with 30 days, is
    // shortened in the same way.
    EXPECT_EQ(Celula(d, 1, QStringLiteral("DVENC")).toDate(), QDate(2023, 2, 28));
    EXPECT_EQ(Celula(d, 2, QStringLiteral("DVENC")).toDate(), QDate(2023, 3, 31));
    EXPECT_EQ(Celula(d, 3, QStringLiteral("DVENC")).toDate(), QDate(2023, 4, 30));
}

TEST_F(NFFilhos, DuplicatasAvulsasEmOrdemDeVencimento)
{
    const int nf = InsereNF(55, QStringLiteral("1"), 1);
    auto m = NovoNFDupModel();
    // The later due date is inserted first, so the reload below shows that the order comes from
    // the due date and not from the insertion.
    ASSERT_TRUE(m->adiciona(nf, QStringLiteral("B"), QDate(2024, 5, 1), Currency::DeBruto(100050)));
    ASSERT_TRUE(m->adiciona(nf, QStringLiteral("A"), QDate(2024, 4, 1), Currency(5)));
    // An invalid QDate stands for a due date left empty. Each case has its other fields valid,
    // which ties the message to one check.
    const struct {
        QString ndup;
        QDate venc;
        Currency valor;
        QString mensagem;
    } recusas[] = {
        {QStringLiteral(" "), QDate(2024, 1, 1), Currency(1), QStringLiteral("Informe o número da duplicata!")},
        {QStringLiteral("1"), QDate(), Currency(1), QStringLiteral("Informe o vencimento da duplicata!")},
        {QStringLiteral("1"), QDate(2024, 1, 1), Currency(), QStringLiteral("Informe o valor da duplicata!")},
    };
    for (const auto& r : recusas) {
        dialogos.Limpa();
        EXPECT_FALSE(m->adiciona(nf, r.ndup, r.venc, r.valor));
        EXPECT_EQ(dialogos.Avisos(), QStringList{r.mensagem});
    }
    QStandardItemModel d;
    m->get(d, nf);
    ASSERT_EQ(d.rowCount(), 2);
    EXPECT_EQ(Celula(d, 0, QStringLiteral("NDUP")).toString(), QStringLiteral("A"));
    // Row 1 is instalment B, whose 10.005 is stored as 10.01, the same rounding as for payments.
    EXPECT_EQ(Valor(d, 1, QStringLiteral("VDUP")), Currency::DeBruto(100100));
    EXPECT_TRUE(m->removeTodas(nf));
    m->get(d, nf);
    EXPECT_EQ(d.rowCount(), 0);
    // Without a note there is nothing to remove, and the call reports that as false.
    EXPECT_FALSE(m->removeTodas(0));
}

TEST_F(NFFilhos, ReferenciasPorChave)
{
    const int nf = InsereNF(55, QStringLiteral("1"), 1);
    auto m = NovoNFRefModel();
    const QString chave = ChaveValida();
    ASSERT_EQ(chave.size(), 44);
    // The key is passed as a user might paste it, with the "NFe" prefix and separators in the
    // middle. The stored value, checked below, has just the 44 characters.
    ASSERT_TRUE(m->adicionaChave(nf, 1, QStringLiteral("NFe ") + chave.left(10) + QStringLiteral(" . ") + chave.mid(10)));

    QString dvErrado = chave;
    // Adding 1 modulo 10 gives a different digit for every possible one: 4 becomes 5 and 9 becomes
    // 0.
    dvErrado[43] = QChar(u'0' + (chave[43].digitValue() + 1) % 10);
    QString ufErrada = chave;
    // Positions 0 and 1 hold the state code, and 99 is not one.
    ufErrada.replace(0, 2, QStringLiteral("99"));
    QString mesErrado = chave;
    // Positions 4 and 5 hold the month, after the state code and the two-digit year, so the key
    // now claims month 13.
    mesErrado.replace(4, 2, QStringLiteral("13"));
    const QString invalida = QStringLiteral("Chave de acesso inválida! Confira os 44 caracteres — o dígito "
                                            "verificador, o código da UF, o mês/ano de emissão ou o CNPJ/CPF do "
                                            "emitente não conferem.");
    // The rows also fix the order of the checks. Type 5 with an empty key complains of the type,
    // so the type comes before the length. Type 4 gets as far as the check digit, so it is a valid
    // type for a key.
    const struct {
        int tipo;
        QString chave;
        QString mensagem;
    } recusas[] = {
        {2, chave, QStringLiteral("Tipo de referência por chave inválido!")},
        {5, QString(), QStringLiteral("Tipo de referência por chave inválido!")},
        {1, chave.left(43), QStringLiteral("A chave de acesso tem que ter 44 caracteres (a informada tem 43)!")},
        {1, QString(), QStringLiteral("A chave de acesso tem que ter 44 caracteres (a informada tem 0)!")},
        {4, dvErrado, invalida},
        {1, ufErrada, invalida},
        {1, mesErrado, invalida},
    };
    for (const auto& r : recusas) {
        dialogos.Limpa();
        EXPECT_FALSE(m->adicionaChave(nf, r.tipo, r.chave)) << r.chave.toStdString();
        EXPECT_EQ(dialogos.Avisos(), QStringList{r.mensagem}) << r.chave.toStdString();
    }
    QStandardItemModel d;
    m->get(d, nf);
    // Only the first key was stored; none of the refused ones left a row.
    ASSERT_EQ(d.rowCount(), 1);
    EXPECT_EQ(Celula(d, 0, QStringLiteral("CHAVE")).toString(), chave);
    EXPECT_EQ(Celula(d, 0, QStringLiteral("DESCRICAO")).toString(), chave);
    EXPECT_EQ(Celula(d, 0, QStringLiteral("TIPO_DESCR")).toString(), QStringLiteral("NF-e / NFC-e"));
}

TEST_F(NFFilhos, ReferenciasEmPapelEECF)
{
    const int nf = InsereNF(55, QStringLiteral("1"), 1);
    auto m = NovoNFRefModel();
    const QDate marco(2024, 3, 15);
    const QString cnpj = QStringLiteral("11.222.333/0001-81");
    // Both limits at once: series 0 and number 999999999 are still accepted. The model " 1A " is
    // stored without its spaces.
    ASSERT_TRUE(m->adicionaNF(nf, 35, marco, cnpj, QStringLiteral(" 1A "), 0, 999999999));
    // The rural producer may be identified by a CPF, which adicionaNF refuses in the cases below.
    ASSERT_TRUE(m->adicionaNFP(nf, 31, marco, QStringLiteral("529.982.247-25"), QStringLiteral("001.234"),
                               QStringLiteral("04"), 2, 7));
    // The lower-case "2d" is accepted and stored as "2D".
    ASSERT_TRUE(m->adicionaECF(nf, QStringLiteral("2d"), QStringLiteral("001"), QStringLiteral("000123")));

    // Each case starts from valid arguments and spoils one of them. Where a field is reduced to
    // its digits, text such as "ISENTO" or "x" leaves nothing and is reported as missing, not as
    // malformed.
    const struct {
        const char* nome;
        // The call is stored and not made while the table is built, so that each warning arises
        // after its own Limpa. The lambdas capture by reference, so m, nf, marco and cnpj have to
        // outlive the loop.
        std::function<bool()> faz;
        QString mensagem;
    } recusas[] = {
        {"nf sem uf", [&] { return m->adicionaNF(nf, 0, marco, cnpj, QStringLiteral("1"), 1, 1); },
         QStringLiteral("Informe a UF do emitente do documento referenciado!")},
        {"nf sem data", [&] { return m->adicionaNF(nf, 35, QDate(), cnpj, QStringLiteral("1"), 1, 1); },
         QStringLiteral("Informe a data de emissão do documento referenciado!")},
        {"nf cpf", [&] { return m->adicionaNF(nf, 35, marco, QStringLiteral("52998224725"), QStringLiteral("1"), 1, 1); },
         QStringLiteral("Informe o CNPJ do emitente do documento referenciado!")},
        {"nf sem modelo", [&] { return m->adicionaNF(nf, 35, marco, cnpj, QStringLiteral(" "), 1, 1); },
         QStringLiteral("Informe o modelo do documento referenciado!")},
        {"nf modelo longo", [&] { return m->adicionaNF(nf, 35, marco, cnpj, QStringLiteral("1AB"), 1, 1); },
         QStringLiteral("O modelo do documento referenciado tem no máximo 2 caracteres!")},
        {"nf série 1000", [&] { return m->adicionaNF(nf, 35, marco, cnpj, QStringLiteral("1"), 1000, 1); },
         QStringLiteral("A série do documento referenciado tem que estar entre 0 e 999!")},
        {"nf número 0", [&] { return m->adicionaNF(nf, 35, marco, cnpj, QStringLiteral("1"), 1, 0); },
         QStringLiteral("O número do documento referenciado tem que estar entre 1 e 999999999!")},
        {"nfp sem uf", [&] { return m->adicionaNFP(nf, 0, marco, cnpj, QStringLiteral("1"), QStringLiteral("1"), 1, 1); },
         QStringLiteral("Informe a UF do produtor rural!")},
        {"nfp doc curto", [&] { return m->adicionaNFP(nf, 35, marco, QStringLiteral("123"), QStringLiteral("1"), QStringLiteral("1"), 1, 1); },
         QStringLiteral("Informe o CPF ou o CNPJ do produtor rural!")},
        {"nfp isento", [&] { return m->adicionaNFP(nf, 35, marco, cnpj, QStringLiteral("ISENTO"), QStringLiteral("1"), 1, 1); },
         QStringLiteral("Informe a inscrição estadual do produtor rural!")},
        {"nfp ie longa", [&] { return m->adicionaNFP(nf, 35, marco, cnpj, QString(15, QLatin1Char('1')), QStringLiteral("1"), 1, 1); },
         QStringLiteral("A inscrição estadual do produtor rural tem no máximo 14 dígitos!")},
        {"ecf modelo", [&] { return m->adicionaECF(nf, QStringLiteral("2E"), QStringLiteral("1"), QStringLiteral("1")); },
         QStringLiteral("O modelo do cupom fiscal tem que ser 2B, 2C ou 2D!")},
        {"ecf sem número", [&] { return m->adicionaECF(nf, QStringLiteral("2B"), QStringLiteral("x"), QStringLiteral("1")); },
         QStringLiteral("Informe o número de ordem do ECF!")},
        {"ecf 4 dígitos", [&] { return m->adicionaECF(nf, QStringLiteral("2B"), QStringLiteral("0001"), QStringLiteral("1")); },
         QStringLiteral("O número de ordem do ECF tem no máximo 3 dígitos!")},
        {"coo vazio", [&] { return m->adicionaECF(nf, QStringLiteral("2B"), QStringLiteral("1"), QString()); },
         QStringLiteral("Informe o número do contador de ordem de operação (COO)!")},
        {"coo 7 dígitos", [&] { return m->adicionaECF(nf, QStringLiteral("2B"), QStringLiteral("1"), QStringLiteral("1234567")); },
         QStringLiteral("O número do contador de ordem de operação (COO) tem no máximo 6 dígitos!")},
        {"sem nf", [&] { return m->adicionaECF(0, QStringLiteral("2B"), QStringLiteral("1"), QStringLiteral("1")); },
         QStringLiteral("Informe a NF do documento referenciado!")},
    };
    for (const auto& r : recusas) {
        dialogos.Limpa();
        EXPECT_FALSE(r.faz()) << r.nome;
        EXPECT_EQ(dialogos.Avisos(), QStringList{r.mensagem}) << r.nome;
    }

    QStandardItemModel d;
    m->get(d, nf);
    ASSERT_EQ(d.rowCount(), 3);
    // Only year and month are kept from the date: 15 March 2024 becomes 2403.
    EXPECT_EQ(Celula(d, 0, QStringLiteral("AAMM")).toString(), QStringLiteral("2403"));
    EXPECT_EQ(Celula(d, 0, QStringLiteral("CNPJCPF")).toString(), QStringLiteral("11222333000181"));
    EXPECT_EQ(Celula(d, 0, QStringLiteral("MODELO")).toString(), QStringLiteral("1A"));
    EXPECT_EQ(Celula(d, 0, QStringLiteral("DESCRICAO")).toString(),
              QStringLiteral("Mod. 1A  Serie 0  No 999999999  Doc. 11222333000181"));
    // The dot is removed but the leading zeros stay, so the registration has to be handled as text
    // and not as a number.
    EXPECT_EQ(Celula(d, 1, QStringLiteral("IE")).toString(), QStringLiteral("001234"));
    EXPECT_EQ(Celula(d, 1, QStringLiteral("TIPO")).toInt(), 3);
    EXPECT_EQ(Celula(d, 2, QStringLiteral("ECF_MODELO")).toString(), QStringLiteral("2D"));
    EXPECT_EQ(Celula(d, 2, QStringLiteral("DESCRICAO")).toString(), QStringLiteral("ECF 001  COO 000123"));
    // The sequence runs across the kinds of reference: the ECF is the third document of the note,
    // although it is the first of its kind.
    EXPECT_EQ(Celula(d, 2, QStringLiteral("SEQ")).toInt(), 3);

    EXPECT_TRUE(m->remove(Celula(d, 0, QStringLiteral("ID")).toInt()));
    // Two references are left after the single removal, and this call clears them together.
    EXPECT_TRUE(m->removeTodas(nf));
    m->get(d, nf);
    EXPECT_EQ(d.rowCount(), 0);
}

TEST_F(NFFilhos, Eventos)
{
    const int nf = InsereNF(55, QStringLiteral("1"), 1, 2);
    auto m = NovoNFEventoModel();
    // Numbering starts at 1, both for a note without events and for no note at all.
    EXPECT_EQ(m->proximaSequencia(nf, 2), 1);
    EXPECT_EQ(m->proximaSequencia(0, 2), 1);
    // The sequence also serves as the day of January, so the highest sequence is the most recent
    // letter.
    for (int seq : {1, 2, 5})
        ASSERT_TRUE(m->adiciona(nf, 2, seq, QDateTime(QDate(2024, 1, seq), QTime(10, 0)), 2, QString(),
                                QStringLiteral("correção & mais\r\nlinha"), QString(), 135, QString(), QString()));
    // The next number is the highest plus one. After 1, 2 and 5 it is 6, and the gap at 3 and 4 is
    // not filled.
    EXPECT_EQ(m->proximaSequencia(nf, 2), 6);
    // Each type has its own count, so the three letters do not affect type 1.
    EXPECT_EQ(m->proximaSequencia(nf, 1), 1);

    // Cancelamento sem sequência; a hora vazia vira agora.
    ASSERT_TRUE(m->adiciona(nf, 1, 0, QDateTime(), 1, QStringLiteral("3524.0112 3456"), QString(1200, QLatin1Char('j')),
                            QStringLiteral("135-2400 0001"), 135, QStringLiteral("evento registrado"),
                            QStringLiteral("<procEventoNFe/>")));
    // Sequence 0 is kept as given and not replaced by the next free number, so looking for
    // sequence 1 finds nothing.
    EXPECT_TRUE(m->existe(nf, 1, 0));
    EXPECT_FALSE(m->existe(nf, 1, 1));
    EXPECT_TRUE(m->existe(nf, 2, 5));
    EXPECT_FALSE(m->existe(0, 2, 5));

    dialogos.Limpa();
    EXPECT_FALSE(m->adiciona(nf, 0, 1, QDateTime(), 1, QString(), QString(), QString(), 0, QString(), QString()));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Informe o tipo do evento da NF!")});
    // An event may exist without a note: 0 is accepted here, while a missing type is refused just
    // above.
    ASSERT_TRUE(m->adiciona(0, 3, 1, QDateTime(), 1, QString(), QString(), QString(), 102, QString(), QString()));

    QStandardItemModel d;
    m->get(d, nf);
    ASSERT_EQ(d.rowCount(), 4); // o evento sem NF não aparece
    // The cancellation was saved with the current time, which is later than the January 2024
    // letters, so it comes first.
    EXPECT_EQ(Celula(d, 0, QStringLiteral("TIPO_DESCR")).toString(), QStringLiteral("Cancelamento"));
    EXPECT_EQ(Celula(d, 0, QStringLiteral("CHAVE")).toString(), QStringLiteral("352401123456"));
    EXPECT_EQ(Celula(d, 0, QStringLiteral("NPROT")).toString(), QStringLiteral("13524000001"));
    // The 1200 characters are cut to 1000 instead of making the insertion fail.
    EXPECT_EQ(Celula(d, 0, QStringLiteral("DESCR")).toString().size(), 1000);
    EXPECT_EQ(Celula(d, 0, QStringLiteral("XMOTIVO")).toString(), QStringLiteral("EVENTO REGISTRADO"));
    EXPECT_EQ(Celula(d, 1, QStringLiteral("SEQUENCIA")).toInt(), 5);
    EXPECT_EQ(Celula(d, 1, QStringLiteral("TIPO_DESCR")).toString(), QStringLiteral("Carta de Correção"));
    // The text is put in upper case, the ampersand becomes E and the line break becomes a single
    // space.
    EXPECT_EQ(Celula(d, 1, QStringLiteral("DESCR")).toString(), QStringLiteral("CORREÇÃO E MAIS LINHA"));

    const int idCancelamento = Celula(d, 0, QStringLiteral("ID")).toInt();
    EXPECT_EQ(m->xml(idCancelamento), QStringLiteral("<procEventoNFe/>"));
    // An event saved without XML and an unknown ID both return an empty text, so a caller cannot
    // tell them apart by the result.
    EXPECT_TRUE(m->xml(Celula(d, 1, QStringLiteral("ID")).toInt()).isEmpty());
    EXPECT_TRUE(m->xml(99999).isEmpty());
}

} // namespace

}  // namespace nf_filhos_test
