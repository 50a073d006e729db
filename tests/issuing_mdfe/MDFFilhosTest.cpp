// Listas filhas do MDF-e num banco embarcado: cada regra de inclusão com a
// mensagem exata (e nada gravado), o limite conferido antes da repetição, a
// trava pela situação do manifesto, a troca de UFs do percurso, a limpeza dos
// textos gravados e a exclusão em cascata de chaves e averbações.
#include "issuing/mdfe/model.mdf_filhos.h"
#include "tests/issuing_mdfe/MDFTeste.h"

#include <QStandardItemModel>
#include <functional>

namespace mdf_filhos_test {

namespace {

// A CPF with correct check digits. The weighted sum of 529982247 is 295, remainder 9 by 11, so the
// first digit is 11 - 9 = 2. With that digit included the sum is 347, remainder 6, so the second
// is 5. Changing the last digit to 6 gives the invalid case used below.
const QString CpfA = QStringLiteral("52998224725");
const QString CpfB = QStringLiteral("11144477735");
// A valid CNPJ. The insurance cases use the same number ending in 2 to provoke the invalid check
// digit notice.
const QString CnpjSeguradora = QStringLiteral("11222333000181");

// The helpers create draft manifests, count rows, fill tables by direct SQL and check notices. The
// tests call the child-list models and compare three things: the returned bool, the notice shown
// and the rows really stored.
class MDFFilhos : public TesteMDF {
protected:
    int Rascunho(int tpEmit = 2)
    {
        // The number is incremented on every call, so a test can create many manifests without two
        // sharing a number. Situation 0 is the one in which the models accept changes.
        return InsereMDF(1, ++numero, 0, QStringLiteral("TPEMIT"), QString::number(tpEmit));
    }
    int Conta(const QString& tabela, const QString& onde = QString())
    {
        // The condition is joined to the SQL as written, and leaving it empty counts the whole
        // table, rows of other manifests included.
        return Inteiro(QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(tabela, onde.isEmpty() ? QString() : " WHERE " + onde));
    }
    // Enche a tabela com n linhas do pai por um bloco só (mais rápido que o modelo).
    void Enche(const QString& tabela, const QString& colunas, const QString& valores, int n)
    {
        TQuorDB db;
        // Rows go straight into the table, so the model's rules do not apply and identical rows
        // can be repeated. The second arg() call fills %2 to %4 in one pass, and valores must
        // arrive with its own %1 already replaced by the parent ID.
        db.Query.SetSQL(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                                       "INSERT INTO %2 (%3) VALUES (%4); I = I + 1; END END")
                            .arg(n)
                            .arg(tabela, colunas, valores));
        db.Query.ExecSQL();
        // The commit makes the rows visible to other connections, which the models called
        // afterwards depend on.
        db.Conexao.Commit();
    }
    // Um aviso só, com o texto dado; "" quer dizer nenhum aviso.
    void ConfereAviso(const QString& esperado, const QString& caso)
    {
        const QStringList avisos = dialogos.Avisos();
        if (esperado.isEmpty()) {
            EXPECT_TRUE(avisos.isEmpty()) << caso.toStdString() << ": " << avisos.join("|").toStdString();
        }
        else {
            // ASSERT_EQ protects first() from an empty list. It works only in a function returning
            // void, and it leaves this helper, not the test that called it.
            ASSERT_EQ(avisos.size(), 1) << caso.toStdString();
            EXPECT_EQ(avisos.first(), esperado) << caso.toStdString();
        }
        // The notices are cleared after each check, so the next case can again expect exactly one.
        dialogos.Limpa();
    }
    int numero = 0;
};

TEST_F(MDFFilhos, CadaRegraDeInclusaoAvisaENaoGrava)
{
    const int id = Rascunho();
    struct Caso {
        const char* nome;
        // The calls are stored and run later, one by one, so that rows can be counted before and
        // after each. They capture local variables by reference and must not outlive the test.
        std::function<bool()> chamada;
        const char* aviso; // "" quando grava
        const char* tabela;
    };
    auto carrega = [](int idm, int cod, const char* nome) { return NovoMDFCarregaModel()->adiciona(idm, cod, QString::fromUtf8(nome)); };
    auto percurso = [](int idm, const char* uf) { return NovoMDFPercursoModel()->adiciona(idm, QString::fromUtf8(uf)); };
    auto condutor = [](int idm, const char* nome, const QString& cpf) { return NovoMDFCondutorModel()->adiciona(idm, QString::fromUtf8(nome), cpf); };
    auto reboque = [](int idm, const char* placa, const char* renavam, int tara, int kg, int m3, int tp, const char* uf,
                      const char* cint) {
        return NovoMDFReboqueModel()->adiciona(idm, QString::fromUtf8(cint), QString::fromUtf8(placa),
                                               QString::fromUtf8(renavam), tara, kg, m3, tp, QString::fromUtf8(uf));
    };
    // Success here also requires a positive ID in novo, so a row saved without reporting its ID
    // would fail the case.
    auto descarga = [](int idm, int cod, const char* nome) {
        int novo = -1;
        const bool ok = NovoMDFDescargaModel()->adiciona(idm, cod, QString::fromUtf8(nome), novo);
        return ok && novo > 0;
    };
    // The order of the rows matters, because they all share one manifest and each "repetido" case
    // needs the row saved earlier. Code 1000000 is accepted in "carrega mínimo" and then refused
    // under another name, so the code alone decides repetition. The limits are tried on both
    // sides: 999999 and 10000000 are refused, 1000000 and 9999999 are saved. UF "XX" is saved too,
    // so the route checks the shape of the UF and not its existence.
    const Caso casos[] = {
        {"carrega sem MDF-e", [&] { return carrega(0, 3550308, "SAO PAULO"); }, "Informe o MDF-e do município de carregamento!", "MDFE_CARREGA"},
        {"carrega código baixo", [&] { return carrega(id, 999999, "SAO PAULO"); }, "Informe o município de carregamento!", "MDFE_CARREGA"},
        {"carrega código alto", [&] { return carrega(id, 10000000, "SAO PAULO"); }, "Informe o município de carregamento!", "MDFE_CARREGA"},
        {"carrega nome curto", [&] { return carrega(id, 3550308, "  S "); }, "Informe o nome do município de carregamento!", "MDFE_CARREGA"},
        {"carrega mínimo", [&] { return carrega(id, 1000000, "AA"); }, "", "MDFE_CARREGA"},
        {"carrega máximo", [&] { return carrega(id, 9999999, "ZZ"); }, "", "MDFE_CARREGA"},
        {"carrega repetido com outro nome", [&] { return carrega(id, 1000000, "OUTRO"); }, "Este município de carregamento já está no MDF-e!", "MDFE_CARREGA"},
        {"percurso sem MDF-e", [&] { return percurso(-1, "PR"); }, "Informe o MDF-e do percurso!", "MDFE_PERCURSO"},
        {"percurso uma letra", [&] { return percurso(id, "P"); }, "Informe a UF do percurso!", "MDFE_PERCURSO"},
        {"percurso letras separadas", [&] { return percurso(id, "P R"); }, "Informe a UF do percurso!", "MDFE_PERCURSO"},
        {"percurso minúsculo", [&] { return percurso(id, "pr"); }, "", "MDFE_PERCURSO"},
        {"percurso três letras", [&] { return percurso(id, "SCX"); }, "", "MDFE_PERCURSO"},
        {"percurso sigla que não existe", [&] { return percurso(id, "XX"); }, "", "MDFE_PERCURSO"},
        {"percurso repetido", [&] { return percurso(id, " PR "); }, "Esta UF já está no percurso do MDF-e!", "MDFE_PERCURSO"},
        {"condutor sem MDF-e", [&] { return condutor(0, "JOAO", CpfA); }, "Informe o MDF-e do condutor!", "MDFE_CONDUTOR"},
        {"condutor sem nome", [&] { return condutor(id, " J ", CpfA); }, "Informe o nome do condutor!", "MDFE_CONDUTOR"},
        {"condutor CPF curto", [&] { return condutor(id, "JOAO", QStringLiteral("5299822472")); }, "Informe o CPF do condutor!", "MDFE_CONDUTOR"},
        {"condutor CPF inválido", [&] { return condutor(id, "JOAO", QStringLiteral("52998224726")); }, "CPF do condutor inválido!", "MDFE_CONDUTOR"},
        {"condutor CPF com pontos", [&] { return condutor(id, "joão", QStringLiteral("529.982.247-25")); }, "", "MDFE_CONDUTOR"},
        {"condutor repetido", [&] { return condutor(id, "OUTRO", CpfA); }, "Este condutor já está no MDF-e!", "MDFE_CONDUTOR"},
        {"reboque sem MDF-e", [&] { return reboque(0, "ABC1D23", "", 1, 1, 0, 0, "", ""); }, "Informe o MDF-e do reboque!", "MDFE_REBOQUE"},
        {"reboque placa curta", [&] { return reboque(id, "ABC-123", "", 1, 1, 0, 0, "", ""); }, "Informe a placa do reboque (7 caracteres)!", "MDFE_REBOQUE"},
        {"reboque tara 0", [&] { return reboque(id, "ABC1D23", "", 0, 1, 0, 0, "", ""); }, "Informe a tara do reboque (de 1 a 999999 kg)!", "MDFE_REBOQUE"},
        {"reboque tara alta", [&] { return reboque(id, "ABC1D23", "", 1000000, 1, 0, 0, "", ""); }, "Informe a tara do reboque (de 1 a 999999 kg)!", "MDFE_REBOQUE"},
        {"reboque kg 0", [&] { return reboque(id, "ABC1D23", "", 1, 0, 0, 0, "", ""); }, "Informe a capacidade em KG do reboque (de 1 a 999999)!", "MDFE_REBOQUE"},
        {"reboque m3 alto", [&] { return reboque(id, "ABC1D23", "", 1, 1, 1000, 0, "", ""); }, "Capacidade em M³ do reboque inválida (o leiaute aceita até 999)!", "MDFE_REBOQUE"},
        {"reboque carroceria 6", [&] { return reboque(id, "ABC1D23", "", 1, 1, 0, 6, "", ""); }, "Informe o tipo de carroceria do reboque!", "MDFE_REBOQUE"},
        {"reboque renavam 8", [&] { return reboque(id, "ABC1D23", "12345678", 1, 1, 0, 0, "", ""); }, "O RENAVAM do reboque vai de 9 a 11 dígitos (ou fica vazio)!", "MDFE_REBOQUE"},
        {"reboque renavam 12", [&] { return reboque(id, "ABC1D23", "123456789012", 1, 1, 0, 0, "", ""); }, "O RENAVAM do reboque vai de 9 a 11 dígitos (ou fica vazio)!", "MDFE_REBOQUE"},
        {"reboque UF de uma letra", [&] { return reboque(id, "ABC1D23", "", 1, 1, 0, 0, "S", ""); }, "UF do reboque inválida!", "MDFE_REBOQUE"},
        {"reboque código longo", [&] { return reboque(id, "ABC1D23", "", 1, 1, 0, 0, "", "12345678901"); }, "O código interno do reboque tem no máximo 10 caracteres!", "MDFE_REBOQUE"},
        {"reboque mínimo", [&] { return reboque(id, "abc-1d23", "", 1, 1, 0, 0, "", "  "); }, "", "MDFE_REBOQUE"},
        {"reboque repetido", [&] { return reboque(id, "ABC1D23", "123456789", 9, 9, 9, 1, "sp", "R1"); }, "Este reboque já está no MDF-e!", "MDFE_REBOQUE"},
        {"descarga sem MDF-e", [&] { return descarga(0, 4106902, "CURITIBA"); }, "Informe o MDF-e do município de descarga!", "MDFE_DESCARGA"},
        {"descarga código", [&] { return descarga(id, 123, "CURITIBA"); }, "Informe o município de descarga!", "MDFE_DESCARGA"},
        {"descarga nome", [&] { return descarga(id, 4106902, "C"); }, "Informe o nome do município de descarga!", "MDFE_DESCARGA"},
        {"descarga grava", [&] { return descarga(id, 4106902, "CURITIBA"); }, "", "MDFE_DESCARGA"},
        {"descarga repetida", [&] { return descarga(id, 4106902, "CURITIBA"); }, "Este município de descarga já está no MDF-e! Lance as chaves na linha que já existe.", "MDFE_DESCARGA"},
    };
    for (const Caso& c : casos) {
        const QString tabela = QString::fromLatin1(c.tabela);
        // Counting before the call makes the check independent of what earlier cases saved: an
        // accepted case must add exactly one row and a refused one none.
        const int antes = Conta(tabela);
        const bool esperaGravar = QByteArray(c.aviso).isEmpty();
        EXPECT_EQ(c.chamada(), esperaGravar) << c.nome;
        EXPECT_EQ(Conta(tabela), antes + (esperaGravar ? 1 : 0)) << c.nome;
        ConfereAviso(QString::fromUtf8(c.aviso), QString::fromUtf8(c.nome));
    }
}

TEST_F(MDFFilhos, TextosGravadosLimposEOpcionaisNulos)
{
    const int id = Rascunho();
    // Seventy letters are passed to check the cut: the stored name must have 60, in upper case.
    ASSERT_TRUE(NovoMDFCarregaModel()->adiciona(id, 3550308, QString(70, QLatin1Char('a'))));
    ASSERT_TRUE(NovoMDFCondutorModel()->adiciona(id, QStringLiteral("  joão  da   silva "), QStringLiteral("529.982.247-25")));
    // The blank internal code, empty RENAVAM, capacity 0 in m³ and empty UF are the optional
    // values that must end up as NULL.
    ASSERT_TRUE(NovoMDFReboqueModel()->adiciona(id, QStringLiteral(" "), QStringLiteral("abc-1d23"), QString(), 5000,
                                                20000, 0, 2, QString()));
    // The second trailer sits on the accepted limits: 9 digits of RENAVAM once the punctuation is
    // gone, tara 1, 999999 kg and 999 m³. The UF "scx" is cut to "SC".
    ASSERT_TRUE(NovoMDFReboqueModel()->adiciona(id, QStringLiteral(" r-1 "), QStringLiteral("XYZ9876"),
                                                QStringLiteral("1234.5678-9"), 1, 999999, 999, 5, QStringLiteral("scx")));

    QStandardItemModel d;
    NovoMDFCarregaModel()->get(d, id);
    ASSERT_EQ(d.rowCount(), 1);
    EXPECT_EQ(d.index(0, 3).data().toString(), QString(60, QLatin1Char('A')));

    NovoMDFCondutorModel()->get(d, id);
    ASSERT_EQ(d.rowCount(), 1);
    EXPECT_EQ(d.index(0, 2).data().toString(), QStringLiteral("JOÃO DA SILVA"));
    EXPECT_EQ(d.index(0, 3).data().toString(), CpfA);

    NovoMDFReboqueModel()->get(d, id);
    ASSERT_EQ(d.rowCount(), 2);
    // The lines below read cells by position, so the column order is part of what is being tested.
    // A column inserted in the middle would shift every index after it.
    const QStringList colunas = {"SEQ", "ID", "CINT", "PLACA", "RENAVAM", "TARA", "CAP_KG", "CAP_M3", "TPCAR", "UF", "CARROCERIA"};
    for (int c = 0; c < colunas.size(); ++c) EXPECT_EQ(d.horizontalHeaderItem(c)->text(), colunas[c]);
    const int idR1 = d.index(0, 1).data().toInt();
    // The optional fields are read from the table itself, where "<NULL>" tells a real NULL from an
    // empty text.
    EXPECT_EQ(TextoDe(idR1, "CINT", "MDFE_REBOQUE"), "<NULL>");
    EXPECT_EQ(TextoDe(idR1, "RENAVAM", "MDFE_REBOQUE"), "<NULL>");
    EXPECT_EQ(TextoDe(idR1, "CAP_M3", "MDFE_REBOQUE"), "<NULL>");
    EXPECT_EQ(TextoDe(idR1, "UF", "MDFE_REBOQUE"), "<NULL>");
    EXPECT_EQ(d.index(0, 3).data().toString(), "ABC1D23");
    // Body type 2 is shown as "Fechada/Baú", and type 5 of the other trailer as "Sider".
    EXPECT_EQ(d.index(0, 10).data().toString(), QStringLiteral("Fechada/Baú"));
    EXPECT_EQ(d.index(1, 2).data().toString(), "R-1");
    EXPECT_EQ(d.index(1, 4).data().toString(), "123456789");
    EXPECT_EQ(d.index(1, 7).data().toInt(), 999);
    EXPECT_EQ(d.index(1, 9).data().toString(), "SC");
    EXPECT_EQ(d.index(1, 10).data().toString(), "Sider");
    // Column 0 is a row counter starting at 1, not the ID, so the second row shows 2.
    EXPECT_EQ(d.index(1, 0).data().toInt(), 2);
    EXPECT_TRUE(dialogos.Avisos().isEmpty());

    // Manifesto sem linhas: as colunas e nenhuma linha.
    NovoMDFPercursoModel()->get(d, 999999);
    EXPECT_EQ(d.rowCount(), 0);
    // The model arrives here with the eleven trailer columns, so get() has to replace the columns
    // as well as the rows.
    EXPECT_EQ(d.columnCount(), 3);
}

TEST_F(MDFFilhos, LimiteVemAntesDaRepeticao)
{
    struct Caso {
        const char* tabela;
        const char* colunas;
        // Every row inserted from this text is identical, and the call in repetido tries the same
        // key again. At the limit both rules are therefore broken at once, and the notice shown
        // reveals which one is checked first.
        const char* valores; // %1 = ID do pai
        int limite;
        std::function<bool(int)> repetido;
        const char* aviso;
        // When true, the parent ID is that of an insurance row and not of the manifest, as insured
        // endorsements hang from the policy.
        bool pelaApolice; // pai é um seguro
    };
    const Caso casos[] = {
        {"MDFE_CARREGA", "ID_MDFE, CMUNCARREGA, XMUNCARREGA", "%1, 3550308, 'SAO PAULO'", 50,
         [](int p) { return NovoMDFCarregaModel()->adiciona(p, 3550308, "SAO PAULO"); },
         "O MDF-e aceita no máximo 50 municípios de carregamento!", false},
        {"MDFE_PERCURSO", "ID_MDFE, UFPER", "%1, 'PR'", 25, [](int p) { return NovoMDFPercursoModel()->adiciona(p, "PR"); },
         "O MDF-e aceita no máximo 25 UFs de percurso!", false},
        {"MDFE_CONDUTOR", "ID_MDFE, XNOME, CPF", "%1, 'JOAO', '52998224725'", 10,
         [](int p) { return NovoMDFCondutorModel()->adiciona(p, "JOAO", CpfA); }, "O MDF-e aceita no máximo 10 condutores!", false},
        {"MDFE_REBOQUE", "ID_MDFE, PLACA, TARA, CAP_KG, TPCAR", "%1, 'ABC1D23', 1, 1, 0", 3,
         [](int p) { return NovoMDFReboqueModel()->adiciona(p, "", "ABC1D23", "", 1, 1, 0, 0, ""); },
         "O MDF-e aceita no máximo 3 reboques!", false},
        {"MDFE_DESCARGA", "ID_MDFE, CMUNDESCARGA, XMUNDESCARGA", "%1, 4106902, 'CURITIBA'", 1000,
         [](int p) { int n = 0; return NovoMDFDescargaModel()->adiciona(p, 4106902, "CURITIBA", n); },
         "O MDF-e aceita no máximo 1000 municípios de descarga!", false},
        {"MDFE_SEGURO", "ID_MDFE, NAPOL, RESPSEG", "%1, 'AP1', 1", 990,
         [](int p) { int n = 0; return NovoMDFSeguroModel()->adiciona(p, "", "", "AP1", 1, "", n); },
         "O MDF-e aceita no máximo 990 seguros!", false},
        {"MDFE_SEGURO_AVERB", "ID_MDFE_SEGURO, NAVER", "%1, 'AV1'", 990,
         [](int p) { return NovoMDFSeguroAverbModel()->adiciona(p, "AV1"); },
         "O MDF-e aceita no máximo 990 averbações por seguro!", true},
    };
    // For trailers, with limit 3, two rows are inserted first and the repeated plate is refused as
    // already present. One more row brings the total to 3, and the same call must now give the
    // limit notice instead.
    for (const Caso& c : casos) {
        const int idMDFe = Rascunho();
        int pai = idMDFe;
        // The endorsement table points to MDFE_SEGURO, so an insurance has to exist before the
        // table can be filled.
        if (c.pelaApolice)
            pai = InsereID(QStringLiteral("INSERT INTO MDFE_SEGURO (ID_MDFE, RESPSEG) VALUES (%1, 1) RETURNING ID").arg(idMDFe));
        const QString tabela = QString::fromLatin1(c.tabela);
        // Um abaixo do limite: a repetição é que recusa.
        Enche(tabela, c.colunas, QString::fromLatin1(c.valores).arg(pai), c.limite - 1);
        EXPECT_FALSE(c.repetido(pai)) << c.tabela;
        const QStringList avisos = dialogos.Avisos();
        ASSERT_EQ(avisos.size(), 1) << c.tabela;
        // Only the common fragment is compared, since each list words its repetition notice
        // differently.
        EXPECT_TRUE(avisos.first().contains(QStringLiteral("já está"))) << c.tabela << avisos.first().toStdString();
        dialogos.Limpa();
        // No limite: a mesma chamada repetida avisa o limite.
        Enche(tabela, c.colunas, QString::fromLatin1(c.valores).arg(pai), 1);
        EXPECT_FALSE(c.repetido(pai)) << c.tabela;
        ConfereAviso(QString::fromUtf8(c.aviso), QString::fromLatin1(c.tabela));
        // The whole table is counted, which works because each case fills a different one. The
        // endorsement case must stay after the insurance case: it adds a row to MDFE_SEGURO, which
        // would turn the expected 990 into 991.
        EXPECT_EQ(Conta(tabela), c.limite) << c.tabela;
    }
}

TEST_F(MDFFilhos, ManifestoForaDaEdicaoNaoMudaNada)
{
    // For each of these situations a fresh manifest gets one or more rows in four of the lists
    // before being moved out of situation 0.
    for (int situacao : {1, 2, 4, 5, 6}) {
        const int id = Rascunho();
        // The children are real rows with real IDs, so the remove and swap calls below are stopped
        // by the manifest's situation and not by a missing record.
        const int carrega = InsereID(QStringLiteral("INSERT INTO MDFE_CARREGA (ID_MDFE, CMUNCARREGA, XMUNCARREGA) VALUES (%1, 3550308, 'SP') RETURNING ID").arg(id));
        const int uf1 = InsereID(QStringLiteral("INSERT INTO MDFE_PERCURSO (ID_MDFE, UFPER) VALUES (%1, 'PR') RETURNING ID").arg(id));
        const int uf2 = InsereID(QStringLiteral("INSERT INTO MDFE_PERCURSO (ID_MDFE, UFPER) VALUES (%1, 'SC') RETURNING ID").arg(id));
        const int seguro = InsereID(QStringLiteral("INSERT INTO MDFE_SEGURO (ID_MDFE, RESPSEG) VALUES (%1, 1) RETURNING ID").arg(id));
        const int averb = InsereID(QStringLiteral("INSERT INTO MDFE_SEGURO_AVERB (ID_MDFE_SEGURO, NAVER) VALUES (%1, 'A') RETURNING ID").arg(seguro));
        // The situation changes only after the children are in place, and directly in the table,
        // so no model takes part in preparing the case.
        banco.Executa(QStringLiteral("UPDATE MDFE SET SITUACAO = %1 WHERE ID = %2").arg(situacao).arg(id));
        dialogos.Limpa();
        int novo = 0;
        // The arguments of these calls would be accepted on a draft: the municipality and UF are
        // new, the CPF is valid and emitter type 2 may leave the insurer blank. Only the situation
        // can cause the refusals.
        EXPECT_FALSE(NovoMDFCarregaModel()->adiciona(id, 4106902, "CURITIBA"));
        EXPECT_FALSE(NovoMDFCarregaModel()->remove(carrega));
        EXPECT_FALSE(NovoMDFPercursoModel()->adiciona(id, "RS"));
        EXPECT_FALSE(NovoMDFPercursoModel()->troca(uf1, uf2));
        EXPECT_FALSE(NovoMDFCondutorModel()->adiciona(id, "JOAO", CpfA));
        EXPECT_FALSE(NovoMDFReboqueModel()->adiciona(id, "", "ABC1D23", "", 1, 1, 0, 0, ""));
        EXPECT_FALSE(NovoMDFDescargaModel()->adiciona(id, 4106902, "CURITIBA", novo));
        EXPECT_FALSE(NovoMDFSeguroModel()->adiciona(id, "", "", "", 1, "", novo));
        EXPECT_FALSE(NovoMDFSeguroModel()->remove(seguro));
        // The endorsement models receive no manifest ID, so the lock has to be reached through the
        // insurance, or through the endorsement's own row when removing.
        EXPECT_FALSE(NovoMDFSeguroAverbModel()->adiciona(seguro, "B"));
        EXPECT_FALSE(NovoMDFSeguroAverbModel()->remove(averb));
        // Eleven calls were made, so each refusal must give one notice and no more.
        EXPECT_EQ(dialogos.Avisos().size(), 11) << situacao;
        EXPECT_EQ(Conta("MDFE_CARREGA", QStringLiteral("ID_MDFE = %1").arg(id)), 1);
        // The row still holds PR, which shows that the refused swap did not write even its first
        // half.
        EXPECT_EQ(TextoDe(uf1, "UFPER", "MDFE_PERCURSO"), "PR");
        EXPECT_EQ(Conta("MDFE_PERCURSO", QStringLiteral("ID_MDFE = %1").arg(id)), 2);
        EXPECT_EQ(Conta("MDFE_CONDUTOR", QStringLiteral("ID_MDFE = %1").arg(id)), 0);
        EXPECT_EQ(Conta("MDFE_REBOQUE", QStringLiteral("ID_MDFE = %1").arg(id)), 0);
        EXPECT_EQ(Conta("MDFE_DESCARGA", QStringLiteral("ID_MDFE = %1").arg(id)), 0);
        EXPECT_EQ(Conta("MDFE_SEGURO", QStringLiteral("ID_MDFE = %1").arg(id)), 1);
        EXPECT_EQ(Conta("MDFE_SEGURO_AVERB", QStringLiteral("ID_MDFE_SEGURO = %1").arg(seguro)), 1);
        dialogos.Limpa();
    }
    // Linha que não existe: a trava avisa e nada é apagado.
    EXPECT_FALSE(NovoMDFCondutorModel()->remove(987654));
    ConfereAviso(QStringLiteral("O registro não existe mais, ou o MDF-e dele foi excluído!"), "remove sem linha");
    // ID 0 is answered with the notice asking for a driver, different from the one for an ID that
    // no longer exists.
    EXPECT_FALSE(NovoMDFCondutorModel()->remove(0));
    ConfereAviso(QStringLiteral("Informe o condutor a remover!"), "remove id 0");
}

TEST_F(MDFFilhos, TrocaDeUFsDoPercurso)
{
    const int id = Rascunho();
    const int outro = Rascunho();
    for (const char* uf : {"PR", "SC", "RS"}) ASSERT_TRUE(NovoMDFPercursoModel()->adiciona(id, uf));
    ASSERT_TRUE(NovoMDFPercursoModel()->adiciona(outro, "MG"));
    QStandardItemModel d;
    NovoMDFPercursoModel()->get(d, id);
    ASSERT_EQ(d.rowCount(), 3);
    // Here a is the ID of the PR row and b that of the SC row, as the list returns them in the
    // order they were added.
    const int a = d.index(0, 1).data().toInt();
    const int b = d.index(1, 1).data().toInt();
    NovoMDFPercursoModel()->get(d, outro);
    const int deOutro = d.index(0, 1).data().toInt();

    // Equal IDs and a zero ID share one notice, while two valid IDs from different manifests get
    // their own.
    EXPECT_FALSE(NovoMDFPercursoModel()->troca(a, a));
    ConfereAviso(QStringLiteral("Informe as duas UFs de percurso a trocar!"), "mesmo id");
    EXPECT_FALSE(NovoMDFPercursoModel()->troca(0, b));
    ConfereAviso(QStringLiteral("Informe as duas UFs de percurso a trocar!"), "id 0");
    EXPECT_FALSE(NovoMDFPercursoModel()->troca(a, deOutro));
    ConfereAviso(QStringLiteral("As duas UFs precisam ser do mesmo MDF-e!"), "outro MDF-e");

    // The swap exchanges the UF values between the two rows: a goes from PR to SC and b from SC to
    // PR, which turns PR, SC, RS into SC, PR, RS.
    EXPECT_TRUE(NovoMDFPercursoModel()->troca(a, b));
    ConfereAviso(QString(), "troca");
    NovoMDFPercursoModel()->get(d, id);
    QStringList ordem;
    for (int r = 0; r < d.rowCount(); ++r) ordem << d.index(r, 2).data().toString();
    EXPECT_EQ(ordem, QStringList({"SC", "PR", "RS"}));
    EXPECT_EQ(d.index(0, 1).data().toInt(), a); // os IDs ficam, as UFs trocam

    // After the swap b holds PR, so removing it leaves SC and RS.
    ASSERT_TRUE(NovoMDFPercursoModel()->remove(b));
    EXPECT_EQ(Conta("MDFE_PERCURSO", QStringLiteral("ID_MDFE = %1").arg(id)), 2);
}

TEST_F(MDFFilhos, SeguroPeloTipoDeEmitenteEResponsavel)
{
    struct Caso {
        int tpEmit;
        const char* nome;
        const char* cnpj;
        const char* apolice;
        int resp;
        const char* docResp;
        const char* aviso;
    };
    // This notice applies to emitter type 2, where the insurer may be left out entirely but not
    // given by halves. Types 1 and 3 get the next one, even when both fields are blank.
    const char* soUm = "Informe o nome E o CNPJ da seguradora, ou deixe os dois em branco: com só um deles a seguradora não vai ao XML.";
    const char* tipo13 = "Neste MDF-e (tipo de emitente 1 ou 3) o seguro tem que trazer o nome E o CNPJ da seguradora — os dois são obrigatórios no XML.";
    // Some rows break two rules at once and so fix the order of the checks. Type 2 with "SEG", no
    // CNPJ and responsible 0 must complain about the responsible, not the incomplete insurer. A
    // CNPJ of 13 digits, or one with a wrong check digit, is reported before the missing name. The
    // document "529982247251" has 12 digits, neither a CPF (11) nor a CNPJ (14), and is refused
    // for its length before any check digit.
    const Caso casos[] = {
        {2, "", "", "", 1, "", ""},
        {1, "", "", "", 1, "", tipo13},
        {3, "", "", "", 1, "", tipo13},
        {1, "SEG", "", "", 1, "", tipo13},
        {3, "", "11222333000181", "", 1, "", tipo13},
        {2, "SEG", "", "", 1, "", soUm},
        {2, "", "11.222.333/0001-81", "", 1, "", soUm},
        {1, "SEG", "11222333000181", "", 1, "", ""},
        {2, "SEG", "", "", 0, "", "Informe o responsável pelo seguro: 1 - emitente ou 2 - contratante do transporte!"},
        {2, "", "", "", 2, "529982247251", "Informe o CNPJ ou o CPF do contratante responsável pelo seguro!"},
        {2, "", "", "", 2, "52998224726", "CNPJ/CPF do responsável pelo seguro inválido!"},
        {2, "", "1122233300018", "", 1, "", "O CNPJ da seguradora tem que ter 14 dígitos!"},
        {2, "", "11222333000182", "", 1, "", "CNPJ da seguradora inválido!"},
        {2, "", "", "", 2, "529.982.247-25", ""},
    };
    for (const Caso& c : casos) {
        // A new manifest per case lets the emitter type vary and keeps the expected row count at 0
        // or 1.
        const int id = Rascunho(c.tpEmit);
        int novo = -1;
        const bool esperaGravar = QByteArray(c.aviso).isEmpty();
        EXPECT_EQ(NovoMDFSeguroModel()->adiciona(id, c.nome, c.cnpj, c.apolice, c.resp, c.docResp, novo), esperaGravar)
            << c.tpEmit << c.nome << c.cnpj << c.aviso;
        // novo starts at -1, so a positive value can only come from the call, and a refusal must
        // not put one there.
        EXPECT_EQ(novo > 0, esperaGravar);
        EXPECT_EQ(Conta("MDFE_SEGURO", QStringLiteral("ID_MDFE = %1").arg(id)), esperaGravar ? 1 : 0);
        ConfereAviso(QString::fromUtf8(c.aviso), QString::fromUtf8(c.aviso));
    }

    // Responsável 1 não guarda o documento passado; textos limpos e cortados;
    // apólices vazias convivem, repetidas não.
    const int id = Rascunho();
    int s1 = 0, s2 = 0, s3 = 0, s4 = 0;
    // The texts exceed their limits on purpose: 35 letters are stored as 30 and the 25 of the
    // policy as 20, both in upper case. The CPF is valid but has to be dropped, because
    // responsible 1 keeps no document.
    ASSERT_TRUE(NovoMDFSeguroModel()->adiciona(id, QString(35, 'b'), CnpjSeguradora, QString(25, 'x'), 1, CpfA, s1));
    EXPECT_EQ(TextoDe(s1, "CNPJCPF_RESP", "MDFE_SEGURO"), "<NULL>");
    EXPECT_EQ(TextoDe(s1, "XSEG", "MDFE_SEGURO"), QString(30, 'B'));
    EXPECT_EQ(TextoDe(s1, "NAPOL", "MDFE_SEGURO"), QString(20, 'X'));
    ASSERT_TRUE(NovoMDFSeguroModel()->adiciona(id, "", "", "", 1, "", s2));
    // A policy made only of spaces counts as blank and becomes NULL, so it does not clash with the
    // blank one saved just before.
    ASSERT_TRUE(NovoMDFSeguroModel()->adiciona(id, "", "", " ", 2, CpfB, s3));
    EXPECT_EQ(TextoDe(s3, "CNPJCPF_RESP", "MDFE_SEGURO"), CpfB);
    EXPECT_EQ(TextoDe(s3, "NAPOL", "MDFE_SEGURO"), "<NULL>");
    // The 25 letters are cleaned and cut to 20 before being compared, so they match the policy
    // stored for s1.
    EXPECT_FALSE(NovoMDFSeguroModel()->adiciona(id, "", "", QString(25, 'x'), 1, "", s4));
    ConfereAviso(QStringLiteral("Esta apólice já está lançada neste MDF-e! Lance as averbações na linha que já existe."), "apólice");
    // A refused insurance leaves the output ID as the caller set it.
    EXPECT_EQ(s4, 0);

    QStandardItemModel d;
    NovoMDFSeguroModel()->get(d, id);
    ASSERT_EQ(d.rowCount(), 3);
    // Column 7 shows the responsible as text: 1 becomes "Emitente" and 2 becomes "Contratante".
    EXPECT_EQ(d.index(0, 7).data().toString(), "Emitente");
    EXPECT_EQ(d.index(2, 7).data().toString(), "Contratante");
}

TEST_F(MDFFilhos, AverbacoesECascatas)
{
    const int id = Rascunho();
    int seguro = 0, outro = 0;
    // Two policies are needed so that the cascade can be seen to take the endorsements of one and
    // spare those of the other.
    ASSERT_TRUE(NovoMDFSeguroModel()->adiciona(id, "", "", "AP1", 1, "", seguro));
    ASSERT_TRUE(NovoMDFSeguroModel()->adiciona(id, "", "", "AP2", 1, "", outro));
    EXPECT_FALSE(NovoMDFSeguroAverbModel()->adiciona(0, "1"));
    ConfereAviso(QStringLiteral("Informe o seguro da averbação!"), "sem seguro");
    EXPECT_FALSE(NovoMDFSeguroAverbModel()->adiciona(seguro, "   "));
    ConfereAviso(QStringLiteral("Informe o número da averbação!"), "sem número");
    ASSERT_TRUE(NovoMDFSeguroAverbModel()->adiciona(seguro, QString(50, '7')));
    // Both numbers, of 50 and 45 sevens, are cut to the same 40, so the second is a repetition.
    // Comparing the texts before cutting them would let it through.
    EXPECT_FALSE(NovoMDFSeguroAverbModel()->adiciona(seguro, QString(45, '7')));
    ConfereAviso(QStringLiteral("Esta averbação já está lançada nesta apólice!"), "repetida");
    // The same number is accepted here, as repetition is judged within one policy only.
    ASSERT_TRUE(NovoMDFSeguroAverbModel()->adiciona(outro, QString(50, '7')));
    ASSERT_TRUE(NovoMDFSeguroAverbModel()->adiciona(seguro, "B"));
    QStandardItemModel d;
    NovoMDFSeguroAverbModel()->get(d, seguro);
    ASSERT_EQ(d.rowCount(), 2);
    EXPECT_EQ(d.index(0, 2).data().toString(), QString(40, '7'));
    const int averbB = d.index(1, 1).data().toInt();
    NovoMDFSeguroModel()->get(d, id);
    // The count is per policy: the long number and "B" make 2, without the one that belongs to the
    // other policy.
    EXPECT_EQ(d.index(0, 8).data().toInt(), 2); // QTDE_AVER

    EXPECT_FALSE(NovoMDFSeguroAverbModel()->remove(0));
    ConfereAviso(QStringLiteral("Informe a averbação a remover!"), "remove id 0");
    // Only "B" is removed, which leaves one endorsement for the cascade below to delete.
    ASSERT_TRUE(NovoMDFSeguroAverbModel()->remove(averbB));
    EXPECT_EQ(Conta("MDFE_SEGURO_AVERB", QStringLiteral("ID_MDFE_SEGURO = %1").arg(seguro)), 1);
    // Removing the policy is enough for its endorsements to go too, with no separate call for
    // them.
    ASSERT_TRUE(NovoMDFSeguroModel()->remove(seguro));
    EXPECT_EQ(Conta("MDFE_SEGURO_AVERB", QStringLiteral("ID_MDFE_SEGURO = %1").arg(seguro)), 0);
    EXPECT_EQ(Conta("MDFE_SEGURO_AVERB", QStringLiteral("ID_MDFE_SEGURO = %1").arg(outro)), 1);

    // Município de descarga apagado leva as chaves junto.
    int descarga = 0;
    ASSERT_TRUE(NovoMDFDescargaModel()->adiciona(id, 4106902, "curitiba", descarga));
    // The keys are placed directly in the table, as this test only needs rows hanging from the
    // discharge municipality. Their repeated content makes no difference to the count.
    Enche("MDFE_DESC_DOC", "ID_DESCARGA, MODELO, CHAVE", QStringLiteral("%1, 55, 'X'").arg(descarga), 3);
    NovoMDFDescargaModel()->get(d, id);
    ASSERT_EQ(d.rowCount(), 1);
    EXPECT_EQ(d.index(0, 3).data().toString(), "CURITIBA");
    // Column 4 counts the documents linked to the municipality, here the three just inserted.
    EXPECT_EQ(d.index(0, 4).data().toInt(), 3);
    ASSERT_TRUE(NovoMDFDescargaModel()->remove(descarga));
    // No filter is needed, because the three keys were the only rows this test put in the table.
    EXPECT_EQ(Conta("MDFE_DESC_DOC"), 0);
    // The last ConfereAviso cleared the notices, so this covers all the removals and the discharge
    // insert made since then.
    EXPECT_TRUE(dialogos.Avisos().isEmpty());
}

} // namespace

}  // namespace mdf_filhos_test
