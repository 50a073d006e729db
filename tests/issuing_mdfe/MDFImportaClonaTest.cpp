// Importação do cabeçalho de um MDF-e lido de XML (com o avanço dos
// contadores numa transação só) e o clone de um manifesto com todos os filhos.
#include "tests/issuing_mdfe/MDFTeste.h"
#include "tests/support/LinhaPresaUmaVez.h"

namespace mdf_importa_clona_test {

namespace {

// Drives the manifest model against a test database, first through the import of a header built in
// memory, then through the clone of a manifest with its child rows. The fixture builds an
// authorized header, calls the import and sets the counters, and the tests then read back the
// database rows, the in-memory Config and the notices shown to the user. The counters live in two
// places, the CONFIG table and Config, so the helpers write both and several tests compare both.
// NF_NUMERO_58 holds the next number to use, not the last one used.
class MDFImportaClona : public TesteMDF {
protected:
    // Cabeçalho como a importação de XML o monta.
    std::shared_ptr<IMDF> Importado(int serie, int numero, int situacao = 2)
    {
        // Nothing is saved here: the header stays in memory until importa writes it, so a test may
        // spoil one field first.
        std::shared_ptr<IMDF> m = NovoMDF();
        m->SetSERIE(int16_t(serie));
        m->SetNMDF(numero);
        // Chave com o código numérico 12345678 nas posições 36 a 43.
        m->SetCHAVE(QStringLiteral("3526031234567800019058") + QString::number(serie).rightJustified(3, QLatin1Char('0')) +
                    QString::number(numero).rightJustified(9, QLatin1Char('0')) + QStringLiteral("1") +
                    QStringLiteral("12345678") + QString::number(numero % 10));
        m->SetSITUACAO(int16_t(situacao));
        m->SetTPAMB(2);
        m->SetCSTAT(100);
        m->SetXMOTIVO(QStringLiteral("Autorizado o uso do MDF-e"));
        m->SetNPROT(QStringLiteral("935260000000001"));
        m->SetDATA_EMISSAO(QDate(2026, 3, 1));
        m->SetHORA_EMISSAO(QTime(10, 0));
        m->SetDATA_AUTORIZACAO(QDateTime(QDate(2026, 3, 1), QTime(10, 0, 5)));
        m->SetUFINI(QStringLiteral("SP"));
        m->SetUFFIM(QStringLiteral("PR"));
        // DeBruto takes the value scaled by 10000, so this is 15000.00; the clone test shows the
        // same scale, where 12.5 reads back as 125000.
        m->SetVCARGA(Currency::DeBruto(150000000));
        m->SetXML(QStringLiteral("<mdfeProc/>"));
        return m;
    }
    bool Importa(const std::shared_ptr<IMDF>& m, int* saida = nullptr)
    {
        int id = 0;
        const bool ok = NovoMDFModel()->importa(m, id);
        // The id is copied out on refusal too, so a caller sees whatever importa left in it. An
        // exception from importa passes straight through and leaves the caller's variable
        // untouched.
        if (saida) *saida = id;
        return ok;
    }
    void Contadores(int serie, int numero)
    {
        // Table and memory must agree before an import: writing only the rows would leave Config
        // with the values of an earlier case.
        GravaConfig(QStringLiteral("NF_SERIE_58"), QString::number(serie));
        GravaConfig(QStringLiteral("NF_NUMERO_58"), QString::number(numero));
        Config->SetNFSerie58(serie);
        Config->LembraNFNumero(58, numero);
    }
    int Conta(const QString& tabela, const QString& onde)
    {
        // Both arguments are pasted into the SQL as they come, which lets the table be a whole
        // JOIN, as in the last check of the clone test. Text values in the condition need their
        // own quotes.
        return Inteiro(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(tabela, onde));
    }
};

TEST_F(MDFImportaClona, ImportaGuardaOCabecalhoComoVeio)
{
    const std::shared_ptr<IMDF> origem = Importado(1, 321);
    int id = 0;
    ASSERT_TRUE(Importa(origem, &id));
    ASSERT_GT(id, 0);
    const std::shared_ptr<IMDF> m = NovoMDFModel()->find(id);
    EXPECT_EQ(m->GetCHAVE(), origem->GetCHAVE());
    // The test header never sets CMDF: the import takes it from positions 36 to 43 of the key.
    EXPECT_EQ(m->GetCMDF(), 12345678);
    EXPECT_EQ(m->GetNMDF(), 321);
    EXPECT_EQ(m->GetSITUACAO(), 2);
    EXPECT_EQ(m->GetTPAMB(), 2) << "o ambiente vem do documento";
    EXPECT_EQ(m->GetNPROT(), QStringLiteral("935260000000001"));
    EXPECT_EQ(m->GetDATA_EMISSAO(), QDate(2026, 3, 1));
    EXPECT_EQ(m->GetVCARGA(), Currency::DeBruto(150000000));
    EXPECT_EQ(m->GetXML(), QStringLiteral("<mdfeProc/>"));
    EXPECT_EQ(NovoMDFModel()->idPorChave(origem->GetCHAVE()), id);
}

TEST_F(MDFImportaClona, ImportaRecusaComOAvisoCerto)
{
    // Each case spoils one field of an otherwise valid header, so the notice can only come from
    // that field. The key case cuts 44 characters to 43; situations 0 and 6 stand for values
    // outside the two accepted ones, 2 and 4.
    const struct {
        std::function<void(IMDF&)> muda;
        const char* aviso;
    } casos[] = {
        {[](IMDF& m) { m.SetMODELO(57); }, "Modelo do MDF-e inválido (use 58)!"},
        {[](IMDF& m) { m.SetCHAVE(m.GetCHAVE().left(43)); }, "O MDF-e importado precisa da chave de acesso!"},
        {[](IMDF& m) { m.SetSITUACAO(0); }, "Só entra por importação o MDF-e autorizado ou cancelado na SEFAZ!"},
        {[](IMDF& m) { m.SetSITUACAO(6); }, "Só entra por importação o MDF-e autorizado ou cancelado na SEFAZ!"},
    };
    for (const auto& c : casos) {
        // Notices pile up between calls, and the comparison below expects a list with exactly one.
        dialogos.Limpa();
        std::shared_ptr<IMDF> m = Importado(1, 5);
        c.muda(*m);
        // Starts at -1 so that the 0 expected below proves the refused import resets the output,
        // rather than leaving it alone.
        int id = -1;
        EXPECT_FALSE(NovoMDFModel()->importa(m, id));
        EXPECT_EQ(id, 0);
        EXPECT_EQ(dialogos.Avisos(), QStringList{QString::fromUtf8(c.aviso)});
    }
    dialogos.Limpa();
    int id = 0;
    EXPECT_FALSE(NovoMDFModel()->importa(nullptr, id));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("O MDF-e não foi informado para importar!")});
    // Counted before the first successful import, so it covers the refusals above, the null one
    // included.
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE")), 0);

    // O mesmo XML duas vezes; um rascunho com o mesmo número.
    ASSERT_TRUE(Importa(Importado(1, 5)));
    dialogos.Limpa();
    EXPECT_FALSE(Importa(Importado(1, 5)));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Este MDF-e já está cadastrado (mesma chave de acesso)!")});
    // A draft with no matching key: the key check lets 1/6 through, and it is the series and
    // number check that stops it.
    InsereMDF(1, 6);
    dialogos.Limpa();
    EXPECT_FALSE(Importa(Importado(1, 6, 4)));
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral("Já existe MDF-e série 1, número 6 neste sistema — apague o rascunho que está "
                                         "com esse número antes de importar.")});
    // The two rows are the imported 1/5 and the draft 1/6; neither refused attempt added one.
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE")), 2);
}

TEST_F(MDFImportaClona, ImportaSoEmpurraOsContadoresParaFrente)
{
    // Starting from series 1, next number 200, an import of number N in the same series moves the
    // counter to N + 1 only when N is 200 or more. A higher series takes over along with its own N
    // + 1, even if that is a smaller number: 2/1 gives 2/2. A lower series changes nothing,
    // however high its number.
    const struct {
        int serie, numero;
        int serieEsperada, numeroEsperado;
    } casos[] = {
        {1, 500, 1, 501}, // mesma série, além do contador
        {1, 100, 1, 200}, // atrás do contador: fica
        {1, 200, 1, 201}, // o próprio número do contador
        {2, 1, 2, 2},     // série acima: passa a valer
        {0, 900, 1, 200}, // série abaixo: nada muda
    };
    for (const auto& c : casos) {
        banco.Executa(QStringLiteral("DELETE FROM MDFE"));
        // Without this reset the 1/100 case would be measured against the 501 left by the case
        // before it.
        Contadores(1, 200);
        ASSERT_TRUE(Importa(Importado(c.serie, c.numero))) << c.serie << "/" << c.numero;
        EXPECT_EQ(ValorConfig(QStringLiteral("NF_SERIE_58")).toInt(), c.serieEsperada) << c.serie << "/" << c.numero;
        EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_58")).toInt(), c.numeroEsperado) << c.serie << "/" << c.numero;
        EXPECT_EQ(Config->GetNFSerie58(), c.serieEsperada);
        EXPECT_EQ(Config->GetNFNumero58(), c.numeroEsperado);
    }
    // Banco sem os contadores: nascem do importado.
    banco.Executa(QStringLiteral("DELETE FROM MDFE"));
    // Removes the rows rather than clearing their values, so the import has to insert them; the
    // count of 1 further down shows it creates no second row.
    banco.Executa(QStringLiteral("DELETE FROM CONFIG WHERE CAMPO IN ('NF_SERIE_58', 'NF_NUMERO_58')"));
    Config->LembraNFNumero(58, 1);
    ASSERT_TRUE(Importa(Importado(1, 40)));
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_SERIE_58")), QStringLiteral("1"));
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_58")), QStringLiteral("41"));
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM CONFIG WHERE CAMPO = 'NF_NUMERO_58'")), 1);
    // O próximo rascunho segue dali.
    EXPECT_EQ(NumeroDe(SalvaNovo()), 41);
}

// O cabeçalho e o avanço dos contadores são uma transação só: uma falha no
// contador não deixa um cabeçalho sem filhos que depois barraria a nova
// tentativa como duplicado.
TEST_F(MDFImportaClona, ImportaQueFalhaNoContadorNaoDeixaNadaGravado)
{
    GravaConfig(QStringLiteral("NF_SERIE_58"), QStringLiteral("1"));
    // A counter that is not a number makes the advance fail after the header has been written,
    // which is the point where a rollback matters.
    GravaConfig(QStringLiteral("NF_NUMERO_58"), QStringLiteral("ABC"));
    try {
        // This failure arrives as an EQuor exception, unlike the refusals, which return false and
        // show a notice.
        Importa(Importado(1, 10));
        FAIL() << "deveria lançar";
    } catch (const EQuor& e) {
        EXPECT_TRUE(e.Mensagem().contains(QStringLiteral("Erro ao importar o cabeçalho do MDF-e!")))
            << e.Mensagem().toStdString();
    }
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE")), 0);
    GravaConfig(QStringLiteral("NF_NUMERO_58"), QStringLiteral("3"));
    // The same key and number go in once the counter is readable, which a leftover header would
    // have prevented. Number 10 is past the counter's 3, so it moves to 11.
    EXPECT_TRUE(Importa(Importado(1, 10)));
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_58")), QStringLiteral("11"));
}

// Outra estação com uma linha presa bem na gravação do cabeçalho: a
// importação desfaz, espera e grava na segunda tentativa, como a do CT-e, em
// vez de cair no erro do banco.
TEST_F(MDFImportaClona, ImportaEsperaALinhaPresaPorOutraEstacao)
{
    Contadores(1, 5);
    // Must be set up before the import, since it has to catch the first write to MDFE.
    TLinhaPresaUmaVez presa(banco, QStringLiteral("MDFE"));
    int id = 0;
    ASSERT_TRUE(Importa(Importado(1, 10), &id));
    EXPECT_GT(id, 0);
    // One attempt that met the held row and one that wrote. The single row and the counter at 11
    // below show that the first attempt left nothing behind and advanced nothing twice.
    EXPECT_EQ(presa.Tentativas(), 2);
    EXPECT_EQ(Conta(QStringLiteral("MDFE"), QStringLiteral("NMDF = 10")), 1);
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_58")), QStringLiteral("11"));
    EXPECT_TRUE(dialogos.Avisos().isEmpty());
}

// Manifesto cancelado com todas as listas preenchidas e dois eventos.
TEST_F(MDFImportaClona, ClonaCopiaOsFilhosSemNadaDoDocumento)
{
    // Inserted by SQL so that the origin carries what a clone must drop: key, protocol, both XMLs,
    // status 101 and production environment 1.
    const int origem = InsereMDF(
        1, 70, 4, QStringLiteral("CHAVE, NPROT, XML, XML_CANCELADO, CSTAT, UFINI, UFFIM, VEIC_PLACA, QCARGA, VCARGA, TPAMB"),
        QStringLiteral("'35260312345678000190580010000000701123456780', '123', '<x/>', '<c/>', 101, 'SP', 'PR', "
                       "'ABC1234', 12.5, 3000, 1"));
    // The order is deliberately not alphabetical, so a copy sorted by UF would fail the route
    // check.
    for (const char* uf : {"SP", "MG", "GO"})
        banco.Executa(QStringLiteral("INSERT INTO MDFE_PERCURSO (ID_MDFE, UFPER) VALUES (%1, '%2')").arg(origem).arg(QLatin1String(uf)));
    banco.Executa(QStringLiteral("INSERT INTO MDFE_CARREGA (ID_MDFE, CMUNCARREGA, XMUNCARREGA) VALUES (%1, 3550308, 'SAO PAULO')").arg(origem));
    banco.Executa(QStringLiteral("INSERT INTO MDFE_CONDUTOR (ID_MDFE, XNOME, CPF) VALUES (%1, 'JOSE', '12345678909')").arg(origem));
    banco.Executa(QStringLiteral("INSERT INTO MDFE_REBOQUE (ID_MDFE, PLACA, TARA) VALUES (%1, 'XYZ9876', 5000)").arg(origem));
    for (int d = 0; d < 2; ++d) {
        const int descarga = InsereID(QStringLiteral("INSERT INTO MDFE_DESCARGA (ID_MDFE, CMUNDESCARGA, XMUNDESCARGA) "
                                                     "VALUES (%1, %2, 'CIDADE %3') RETURNING ID")
                                          .arg(origem)
                                          .arg(4106902 + d)
                                          .arg(d));
        // Uneven on purpose: the first city gets one key (K00), the second two (K10 and K11). A
        // copy that tied keys to the wrong unloading point would change these counts.
        for (int k = 0; k <= d; ++k)
            banco.Executa(QStringLiteral("INSERT INTO MDFE_DESC_DOC (ID_DESCARGA, MODELO, CHAVE) VALUES (%1, 55, 'K%2%3')")
                              .arg(descarga)
                              .arg(d)
                              .arg(k));
    }
    const int seguro = InsereID(
        QStringLiteral("INSERT INTO MDFE_SEGURO (ID_MDFE, XSEG, NAPOL) VALUES (%1, 'SEGURADORA', 'AP1') RETURNING ID").arg(origem));
    banco.Executa(QStringLiteral("INSERT INTO MDFE_SEGURO_AVERB (ID_MDFE_SEGURO, NAVER) VALUES (%1, 'AV1')").arg(seguro));
    banco.Executa(QStringLiteral("INSERT INTO MDFE_SEGURO_AVERB (ID_MDFE_SEGURO, NAVER) VALUES (%1, 'AV2')").arg(seguro));
    banco.Executa(QStringLiteral("INSERT INTO MDFE_EVENTOS (ID_MDFE, TIPO, SEQUENCIA) VALUES (%1, 1, 1)").arg(origem));

    // Series 3, number 15 share nothing with the origin's 1/70, so the values found in the clone
    // can only come from the counters.
    Contadores(3, 15);
    // The origin has TPAMB 1; with production off, the clone must come out with 2.
    Config->SetNFAmbienteProducao(false);
    int novo = 0;
    ASSERT_TRUE(NovoMDFModel()->clona(origem, novo));
    ASSERT_GT(novo, origem);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());

    const std::shared_ptr<IMDF> m = NovoMDFModel()->find(novo);
    EXPECT_EQ(m->GetSITUACAO(), 0);
    EXPECT_EQ(m->GetSERIE(), 3) << "série da configuração, não a da origem";
    EXPECT_EQ(m->GetNMDF(), 15);
    EXPECT_EQ(m->GetTPAMB(), 2);
    EXPECT_TRUE(m->GetCHAVE().isEmpty());
    EXPECT_TRUE(m->GetNPROT().isEmpty());
    EXPECT_TRUE(m->GetXML().isEmpty());
    EXPECT_TRUE(m->GetXML_CANCELADO().isEmpty());
    EXPECT_EQ(m->GetCSTAT(), 0);
    EXPECT_EQ(m->GetUFFIM(), QStringLiteral("PR"));
    EXPECT_EQ(m->GetVEIC_PLACA(), QStringLiteral("ABC1234"));
    EXPECT_EQ(m->GetQCARGA(), Currency::DeBruto(125000));
    // The clone used 15, so the next number is 16 in the table and in memory alike.
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_58")), QStringLiteral("16"));
    EXPECT_EQ(Config->GetNFNumero58(), 16);

    const QString doNovo = QStringLiteral("ID_MDFE = %1").arg(novo);
    EXPECT_EQ(Conta(QStringLiteral("MDFE_CARREGA"), doNovo + QStringLiteral(" AND XMUNCARREGA = 'SAO PAULO'")), 1);
    EXPECT_EQ(Conta(QStringLiteral("MDFE_CONDUTOR"), doNovo + QStringLiteral(" AND CPF = '12345678909'")), 1);
    EXPECT_EQ(Conta(QStringLiteral("MDFE_REBOQUE"), doNovo + QStringLiteral(" AND TARA = 5000")), 1);
    // Events belong to the life of the original document, so the one inserted above must not
    // follow the copy.
    EXPECT_EQ(Conta(QStringLiteral("MDFE_EVENTOS"), doNovo), 0);
    // Percurso na mesma ordem (a dos IDs).
    {
        TQuorDB db;
        db.Query.SetSQL(QStringLiteral("SELECT UFPER FROM MDFE_PERCURSO WHERE ID_MDFE = :ID ORDER BY ID"));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(novo);
        db.Query.Open();
        QStringList ufs;
        for (; !db.Query.Eof(); db.Query.Next()) ufs << db.Query.Fields(0).AsString();
        EXPECT_EQ(ufs, (QStringList{QStringLiteral("SP"), QStringLiteral("MG"), QStringLiteral("GO")}));
    }
    // Descargas na ordem, cada uma com as suas chaves; seguro com as averbações.
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE_DESC_DOC D JOIN MDFE_DESCARGA S ON S.ID = D.ID_DESCARGA "
                                     "WHERE S.ID_MDFE = %1 AND S.CMUNDESCARGA = 4106902 AND D.CHAVE = 'K00'")
                          .arg(novo)),
              1);
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE_DESC_DOC D JOIN MDFE_DESCARGA S ON S.ID = D.ID_DESCARGA "
                                     "WHERE S.ID_MDFE = %1 AND S.CMUNDESCARGA = 4106903")
                          .arg(novo)),
              2);
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT FIRST 1 CMUNDESCARGA FROM MDFE_DESCARGA WHERE ID_MDFE = %1 ORDER BY ID").arg(novo)),
              4106902);
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE_SEGURO_AVERB A JOIN MDFE_SEGURO S ON S.ID = A.ID_MDFE_SEGURO "
                                     "WHERE S.ID_MDFE = %1 AND S.NAPOL = 'AP1'")
                          .arg(novo)),
              2);
    // A origem fica como estava.
    EXPECT_EQ(SituacaoDe(origem), 4);
    // One key from the first city plus two from the second: the children were copied, not moved to
    // the new manifest.
    EXPECT_EQ(Conta(QStringLiteral("MDFE_DESC_DOC D JOIN MDFE_DESCARGA S ON S.ID = D.ID_DESCARGA"),
                    QStringLiteral("S.ID_MDFE = %1").arg(origem)),
              3);
}

TEST_F(MDFImportaClona, ClonaCasosDeBorda)
{
    // Listas vazias: só o cabeçalho.
    const int origem = SalvaNovo();
    int novo = 0;
    ASSERT_TRUE(NovoMDFModel()->clona(origem, novo));
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE")), 2);
    // Both numbers come from the same counter, so the clone gets the one right after the draft.
    EXPECT_EQ(NumeroDe(novo), NumeroDe(origem) + 1);

    // novo still holds the id of the previous clone, so the 0 below proves that a refusal clears
    // it.
    EXPECT_FALSE(NovoMDFModel()->clona(0, novo));
    EXPECT_EQ(novo, 0);
    EXPECT_FALSE(NovoMDFModel()->clona(9999, novo));
    // The list is not cleared in this test, so having exactly these two notices also shows that
    // the successful clone raised none.
    EXPECT_EQ(dialogos.Avisos(), (QStringList{QStringLiteral("MDF-e sem ID para clonar!"),
                                              QStringLiteral("O MDF-e que você quer clonar não existe mais!")}));

    // O próximo número já tomado (por uma importação) é pulado.
    const int proximo = ValorConfig(QStringLiteral("NF_NUMERO_58")).toInt();
    // A direct insert takes the number without moving the counter. If the counter says 3, manifest
    // 3 now exists and the clone has to come out as 4 instead of failing on the duplicate.
    InsereMDF(1, proximo, 2);
    ASSERT_TRUE(NovoMDFModel()->clona(origem, novo));
    EXPECT_EQ(NumeroDe(novo), proximo + 1);
}

} // namespace

}  // namespace mdf_importa_clona_test
