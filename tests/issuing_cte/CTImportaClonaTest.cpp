// Importação do cabeçalho de um CT-e lido de XML (o avanço dos contadores
// numa transação só com o cabeçalho) e o clone de um CT-e com todos os filhos.
#include "tests/issuing_cte/CTeTeste.h"
#include "tests/support/LinhaPresaUmaVez.h"

#include <QStringList>
#include <functional>

namespace ct_importa_clona_test {

namespace {

// Exercises, against a real test database, the import of an authorised or cancelled CT-e header
// and the cloning of a CT-e into a new draft. The fixture helpers build a valid header, put the
// numbering counters in a known state and count the stored rows; each test then calls the model
// and compares the outcome in the tables, in the in-memory Config and in the recorded dialogs. The
// counters live both in the CONFIG table and in Config, so the two must be set together before a
// call and agree after it. Failure tests plant triggers in the database to break an operation
// halfway and check what remains.
class CTImportaClona : public TesteCTe {
protected:
    // Cabeçalho como a importação de XML o monta: chave com o código
    // numérico 12345678 nas posições 36 a 43.
    std::shared_ptr<ICT> Importado(int modelo, int serie, int numero, int situacao = 2)
    {
        // Every call builds a fresh object, so a test may alter one header without affecting the
        // next. The defaults describe an authorised document; situacao 4 also switches CSTAT to
        // 101 and adds the cancellation XML.
        std::shared_ptr<ICT> ct = NovoCT();
        ct->SetMODELO(int16_t(modelo));
        ct->SetSERIE(int16_t(serie));
        ct->SetNCT(numero);
        // The separators are deliberate input: the stored key must come back as digits only.
        // Without them the pieces add up to 20 + 2 (model) + 3 (series) + 9 (number) + 1 + 8 + 1 =
        // 44 digits. Series 1 and number 321 become 001 and 000000321. The last digit is simply
        // numero % 10, so equal arguments give an identical key, which the duplicate test relies
        // on.
        ct->SetCHAVE(QStringLiteral("3526 0312.3456-7800 0190 ") + QString::number(modelo) +
                     QString::number(serie).rightJustified(3, QLatin1Char('0')) +
                     QString::number(numero).rightJustified(9, QLatin1Char('0')) + QStringLiteral("1") +
                     QStringLiteral("12345678") + QString::number(numero % 10));
        ct->SetSITUACAO(int16_t(situacao));
        ct->SetTPAMB(2);
        ct->SetCRT(3);
        ct->SetCSTAT(situacao == 4 ? 101 : 100);
        ct->SetXMOTIVO(QStringLiteral("Autorizado o uso do CT-e"));
        ct->SetNPROT(QStringLiteral("135 260 000 000 001"));
        ct->SetDATA_EMISSAO(QDate(2026, 3, 1));
        ct->SetHORA_EMISSAO(QTime(10, 0));
        ct->SetDATA_AUTORIZACAO(QDateTime(QDate(2026, 3, 1), QTime(10, 0, 5)));
        ct->SetCFOP(QStringLiteral("5353"));
        ct->SetTOMA_XNOME(QStringLiteral("Tomador Ltda"));
        ct->SetREM_CMUN(3550308);
        ct->SetVTPREST(Currency::DeBruto(15000050));
        ct->SetXML(QStringLiteral("<cteProc/>"));
        if (situacao == 4) ct->SetXML_CANCELADO(QStringLiteral("<procEventoCTe/>"));
        ct->GetIBSCBS()->SetCST(0);
        ct->GetIBSCBS()->SetCCLASSTRIB(QStringLiteral("000001"));
        ct->GetIBSCBS()->SetVBC(Currency(1500));
        return ct;
    }
    // Runs the import on a new model object and hands back its result. The id is copied to saida
    // only when the caller passes a pointer, and only if importa returns; when it throws, saida
    // keeps its old value.
    bool Importa(const std::shared_ptr<ICT>& ct, int* saida = nullptr)
    {
        int id = 0;
        const bool ok = NovoCTModel()->importa(ct, id);
        if (saida) *saida = id;
        return ok;
    }
    // Puts one model's counters at a known point. numero is the next number to be issued, not the
    // last one used: with 120 here, importing number 120 moves it to 121.
    void Contadores(int modelo, int serie, int numero)
    {
        GravaConfig(QStringLiteral("NF_SERIE_%1").arg(modelo), QString::number(serie));
        GravaConfig(QStringLiteral("NF_NUMERO_%1").arg(modelo), QString::number(numero));
        // Config keeps its own copy of the series and the number, so writing only the CONFIG rows
        // would leave the two out of step. Any modelo other than 57 is treated as 67 for the
        // series.
        if (modelo == 57) Config->SetNFSerie57(serie);
        else Config->SetNFSerie67(serie);
        Config->LembraNFNumero(modelo, numero);
    }
    int Inteiro(const QString& sql) { return int(banco.Inteiro(sql)); }
    int Conta(const QString& tabela, const QString& onde)
    {
        // Both values go into one arg call, which substitutes them in a single pass, so a percent
        // sign inside onde is not taken for a placeholder. onde is raw SQL and must already be a
        // complete condition.
        return Inteiro(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(tabela, onde));
    }
};

TEST_F(CTImportaClona, ImportaGuardaOCabecalhoComoVeio)
{
    // Situation 4 is used because it fills the most fields: CSTAT 101 and XML_CANCELADO are then
    // checked along with the ordinary header.
    const std::shared_ptr<ICT> origem = Importado(57, 1, 321, 4);
    int id = 0;
    ASSERT_TRUE(Importa(origem, &id));
    ASSERT_GT(id, 0);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    std::shared_ptr<ICT> ct;
    NovoCTModel()->find(id, ct);
    EXPECT_EQ(ct->GetCHAVE().size(), 44);
    EXPECT_EQ(ct->GetCHAVE(), origem->GetCHAVE());
    // Importado never sets CCT; the value has to come from the eight digits embedded in the key.
    EXPECT_EQ(ct->GetCCT(), 12345678);
    EXPECT_EQ(ct->GetNCT(), 321);
    EXPECT_EQ(ct->GetSITUACAO(), 4);
    EXPECT_EQ(ct->GetCSTAT(), 101);
    EXPECT_EQ(ct->GetTPAMB(), 2) << "o ambiente vem do documento";
    EXPECT_EQ(ct->GetCRT(), 3);
    // The protocol went in with spaces and must come out as digits only, while the free text
    // fields checked here come back in upper case.
    EXPECT_EQ(ct->GetNPROT(), QStringLiteral("135260000000001"));
    EXPECT_EQ(ct->GetXMOTIVO(), QStringLiteral("AUTORIZADO O USO DO CT-E"));
    EXPECT_EQ(ct->GetDATA_EMISSAO(), QDate(2026, 3, 1));
    EXPECT_EQ(ct->GetHORA_EMISSAO(), QTime(10, 0));
    EXPECT_EQ(ct->GetDATA_AUTORIZACAO(), QDateTime(QDate(2026, 3, 1), QTime(10, 0, 5)));
    EXPECT_EQ(ct->GetVTPREST(), Currency::DeBruto(15000050));
    EXPECT_EQ(ct->GetTOMA_XNOME(), QStringLiteral("TOMADOR LTDA"));
    EXPECT_EQ(ct->GetREM_CMUN(), 3550308);
    EXPECT_EQ(ct->GetXML(), QStringLiteral("<cteProc/>"));
    EXPECT_EQ(ct->GetXML_CANCELADO(), QStringLiteral("<procEventoCTe/>"));
    EXPECT_EQ(ct->GetIBSCBS()->GetCCLASSTRIB(), QStringLiteral("000001"));
    EXPECT_EQ(ct->GetIBSCBS()->GetVBC(), Currency(1500));
    // Em branco e zero: NULL.
    EXPECT_EQ(Texto(QStringLiteral("SELECT DEST_CMUN FROM CTE WHERE ID = %1").arg(id)), QStringLiteral("<NULL>"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT DEST_XNOME FROM CTE WHERE ID = %1").arg(id)), QStringLiteral("<NULL>"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT DPREV FROM CTE WHERE ID = %1").arg(id)), QStringLiteral("<NULL>"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT ID_USUARIO FROM CTE WHERE ID = %1").arg(id)), QStringLiteral("1"));
    // The lookup is given the key as the getter returns it and must lead to the row just stored,
    // which shows that the search and the import use the same form of the key.
    EXPECT_EQ(NovoCTModel()->idPorChave(origem->GetCHAVE()), id);
    EXPECT_EQ(Conta(QStringLiteral("CTE_IBSCBS"), QStringLiteral("ID_CTE = %1").arg(id)), 1);
}

TEST_F(CTImportaClona, ImportaRecusaComOAvisoCerto)
{
    // Each case pairs a change that spoils a good header with the one warning it must raise. The
    // second case breaks two rules at once to fix their order: the model is checked before the
    // key, and checking stops at the first failure.
    const struct {
        std::function<void(ICT&)> muda;
        const char* aviso;
    } casos[] = {
        {[](ICT& c) { c.SetMODELO(58); }, "Modelo do CT-e inválido (use 57 ou 67)!"},
        // Modelo errado e chave curta: só o primeiro aviso.
        {[](ICT& c) { c.SetMODELO(55); c.SetCHAVE(QStringLiteral("1")); }, "Modelo do CT-e inválido (use 57 ou 67)!"},
        {[](ICT& c) { c.SetCHAVE(c.GetCHAVE().left(43)); }, "O CT-e importado precisa da chave de acesso!"},
        {[](ICT& c) { c.SetSITUACAO(0); }, "Só entra por importação o CT-e autorizado ou cancelado na SEFAZ!"},
        {[](ICT& c) { c.SetSITUACAO(3); }, "Só entra por importação o CT-e autorizado ou cancelado na SEFAZ!"},
        {[](ICT& c) { c.SetSITUACAO(5); }, "Só entra por importação o CT-e autorizado ou cancelado na SEFAZ!"},
    };
    for (const auto& c : casos) {
        dialogos.Limpa();
        // The header is rebuilt for each case, so only the change under test can cause the
        // refusal.
        std::shared_ptr<ICT> ct = Importado(57, 1, 5);
        c.muda(*ct);
        // Starting at -1 makes the later check meaningful: it passes only if importa itself resets
        // the id to 0 when it refuses.
        int id = -1;
        EXPECT_FALSE(NovoCTModel()->importa(ct, id));
        EXPECT_EQ(id, 0);
        // The whole list is compared, so a second warning would fail the test as surely as a wrong
        // one.
        EXPECT_EQ(dialogos.Avisos(), QStringList{QString::fromUtf8(c.aviso)});
    }
    dialogos.Limpa();
    int id = 0;
    EXPECT_FALSE(NovoCTModel()->importa(nullptr, id));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("O CT-e não foi informado para importar!")});
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM CTE")), 0);

    // O mesmo XML duas vezes; um rascunho com o mesmo modelo, série e número.
    ASSERT_TRUE(Importa(Importado(57, 1, 5)));
    dialogos.Limpa();
    EXPECT_FALSE(Importa(Importado(57, 1, 5)));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Este CT-e já está cadastrado (mesma chave de acesso)!")});
    // The draft takes 67/1/1 from the counter. The import below has that same model, series and
    // number but is not the same document, so it must be stopped by the numbering rule and not by
    // the key rule.
    const int rascunho = NovoPeloModelo(67);
    ASSERT_EQ(NumeroDe(rascunho), 1);
    dialogos.Limpa();
    EXPECT_FALSE(Importa(Importado(67, 1, 1, 4)));
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral("Já existe CT-e modelo 67, série 1, número 1 neste sistema — apague o rascunho "
                                         "que está com esse número antes de importar.")});
    // The two rows are the first import of 57/1/5 and the draft; neither refused import added one.
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM CTE")), 2);
}

TEST_F(CTImportaClona, ImportaSoEmpurraOsContadoresParaFrente)
{
    // With both models at series 1, number 120, the rules are: in the same series the counter
    // becomes the larger of its value and the imported number + 1; a higher series replaces both
    // values, even when the number is smaller (2/3 gives 2/4); a lower series changes nothing,
    // however high its number.
    const struct {
        int modelo, serie, numero;
        int serieEsperada, numeroEsperado;
    } casos[] = {
        {57, 1, 500, 1, 501}, // mesma série, além do contador
        {57, 1, 100, 1, 120}, // atrás do contador: fica
        {57, 1, 120, 1, 121}, // o próprio número do contador
        {57, 2, 3, 2, 4},     // série acima: passa a valer
        {57, 0, 900, 1, 120}, // série abaixo: nada muda
        {67, 1, 700, 1, 701}, // o contador do CT-e OS é outro
    };
    for (const auto& c : casos) {
        banco.Executa(QStringLiteral("DELETE FROM CTE"));
        // Both models are reset in every round, so the check on the other model can expect exactly
        // 120 and expose an import that moves the wrong counter.
        Contadores(57, 1, 120);
        Contadores(67, 1, 120);
        ASSERT_TRUE(Importa(Importado(c.modelo, c.serie, c.numero))) << c.serie << "/" << c.numero;
        const int outro = c.modelo == 57 ? 67 : 57;
        EXPECT_EQ(ValorConfig(QStringLiteral("NF_SERIE_%1").arg(c.modelo)).toInt(), c.serieEsperada) << c.numero;
        EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_%1").arg(c.modelo)).toInt(), c.numeroEsperado) << c.numero;
        EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_%1").arg(outro)).toInt(), 120) << c.numero;
        // The copy in memory must follow the table, otherwise this station would go on numbering
        // from a stale value.
        EXPECT_EQ(c.modelo == 57 ? Config->GetNFSerie57() : Config->GetNFSerie67(), c.serieEsperada);
        EXPECT_EQ(c.modelo == 57 ? Config->GetNFNumero57() : Config->GetNFNumero67(), c.numeroEsperado);
    }
    // O caso de uso: importar 500 e depois 80 deixa o contador em 501.
    banco.Executa(QStringLiteral("DELETE FROM CTE"));
    Contadores(57, 1, 120);
    ASSERT_TRUE(Importa(Importado(57, 1, 500)));
    // 500 raised the counter from 120 to 501; 80 would give 81, which is lower, so it is ignored.
    ASSERT_TRUE(Importa(Importado(57, 1, 80)));
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_57")), QStringLiteral("501"));

    // Banco sem os contadores: nascem do importado.
    banco.Executa(QStringLiteral("DELETE FROM CTE"));
    banco.Executa(QStringLiteral("DELETE FROM CONFIG WHERE CAMPO IN ('NF_SERIE_57', 'NF_NUMERO_57')"));
    // Deleting the rows does not touch Config, so the remembered number is brought back to 1 by
    // hand; a leftover 501 would distort this case.
    Config->LembraNFNumero(57, 1);
    ASSERT_TRUE(Importa(Importado(57, 1, 40)));
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_SERIE_57")), QStringLiteral("1"));
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_57")), QStringLiteral("41"));
    // The missing row must be created exactly once, without a duplicate for the same key.
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM CONFIG WHERE CAMPO = 'NF_NUMERO_57'")), 1);
    // O próximo rascunho segue dali.
    EXPECT_EQ(NumeroDe(NovoPeloModelo(57)), 41);
}

// Outra estação leva o contador adiante enquanto a importação grava (o
// gatilho faz as vezes dela): a importação não o põe para trás.
TEST_F(CTImportaClona, ImportaNaoRebaixaOContadorDeOutraEstacao)
{
    Contadores(57, 1, 100);
    // The trigger fires inside the import's own transaction, right after the header is inserted,
    // and lifts the counter from 100 to 900. Importing 150 would give 151, so 900 survives only if
    // the import compares with the value stored at that point and not with one read before the
    // insert.
    banco.Executa(
        QStringLiteral("CREATE TRIGGER TESTE_OUTRA_ESTACAO FOR CTE AFTER INSERT AS BEGIN "
                       "UPDATE CONFIG SET VALOR = '900' WHERE CAMPO = 'NF_NUMERO_57'; END"));
    ASSERT_TRUE(Importa(Importado(57, 1, 150)));
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_57")), QStringLiteral("900"));
    banco.Executa(QStringLiteral("DROP TRIGGER TESTE_OUTRA_ESTACAO"));
}

// O cabeçalho, o grupo IBS/CBS e o avanço dos contadores são uma transação
// só: uma falha no contador não deixa um cabeçalho que depois barraria a nova
// tentativa como duplicado, nem contador meio andado.
// Outra estação com uma linha presa bem na gravação do cabeçalho: a
// importação desfaz, espera e grava na segunda tentativa.
TEST_F(CTImportaClona, ImportaEsperaALinhaPresaPorOutraEstacao)
{
    Contadores(57, 1, 5);
    TLinhaPresaUmaVez presa(banco, QStringLiteral("CTE"));
    int id = 0;
    ASSERT_TRUE(Importa(Importado(57, 1, 10), &id));
    EXPECT_GT(id, 0);
    // Two attempts mean that the first hit the held row and the second succeeded. The counts below
    // then show that the first left no second header behind.
    EXPECT_EQ(presa.Tentativas(), 2);
    EXPECT_EQ(Conta(QStringLiteral("CTE"), QStringLiteral("NCT = 10")), 1);
    EXPECT_EQ(Conta(QStringLiteral("CTE_IBSCBS"), QStringLiteral("ID_CTE = %1").arg(id)), 1);
    // The counter went from 5 to 11, that is 10 + 1; the repeated attempt did not advance it
    // twice.
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_57")), QStringLiteral("11"));
}

TEST_F(CTImportaClona, ImportaQueFalhaNoMeioNaoDeixaNadaGravado)
{
    // Series 1 here against series 2 in the import forces both counters to change, so there is a
    // series write to undo when the number write fails.
    Contadores(57, 1, 30);
    // O número não pode ser gravado; a série (gravada antes dele) também não
    // pode ficar.
    banco.Executa(QStringLiteral("CREATE EXCEPTION TESTE_FALHA 'falha de teste'"));
    // The trigger rejects only updates of NF_NUMERO_57, so the header, its IBS/CBS group and the
    // series can all be written before the failure.
    banco.Executa(QStringLiteral("CREATE TRIGGER TESTE_FALHA_NUMERO FOR CONFIG BEFORE UPDATE AS BEGIN "
                                 "IF (NEW.CAMPO = 'NF_NUMERO_57') THEN EXCEPTION TESTE_FALHA; END"));
    try {
        Importa(Importado(57, 2, 10));
        // FAIL returns from the test and throws nothing, so the catch below cannot swallow it.
        FAIL() << "deveria lançar";
    } catch (const EQuor& e) {
        EXPECT_TRUE(e.Mensagem().contains(QStringLiteral("Erro ao importar o cabeçalho do CT-e!")))
            << e.Mensagem().toStdString();
    }
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM CTE")), 0);
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM CTE_IBSCBS")), 0);
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_SERIE_57")), QStringLiteral("1")) << "a série não andou sozinha";
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_57")), QStringLiteral("30"));
    // Config must not run ahead of the database: after the rollback it still holds the old series.
    EXPECT_EQ(Config->GetNFSerie57(), 1);

    // Contador ilegível na mesma série: também nada fica.
    banco.Executa(QStringLiteral("DROP TRIGGER TESTE_FALHA_NUMERO"));
    // The earlier trigger had to be dropped first, as it blocks updates of this very row. The
    // series now matches the import's, so the stored number has to be compared, and ABC cannot be
    // read as a number.
    GravaConfig(QStringLiteral("NF_NUMERO_57"), QStringLiteral("ABC"));
    EXPECT_THROW(Importa(Importado(57, 1, 10)), EQuor);
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM CTE")), 0);

    // Corrigido o problema, a mesma importação entra.
    GravaConfig(QStringLiteral("NF_NUMERO_57"), QStringLiteral("3"));
    // Nothing left over from the failed attempts may block this one as a duplicate. Series 2 is
    // above the stored 1, so it is adopted and the number becomes 10 + 1 = 11.
    EXPECT_TRUE(Importa(Importado(57, 2, 10)));
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_SERIE_57")), QStringLiteral("2"));
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_57")), QStringLiteral("11"));
}

// CT-e autorizado com todos os filhos e dois eventos.
TEST_F(CTImportaClona, ClonaCopiaOsFilhosSemNadaDoDocumento)
{
    int origem = 0;
    ASSERT_TRUE(Importa(Importado(57, 1, 70), &origem));
    banco.Executa(QStringLiteral("UPDATE CTE SET UFINI = 'SP', UFFIM = 'PR', XOBS = 'OBS', DPREV = '2026-03-05' "
                                 "WHERE ID = %1")
                      .arg(origem));
    // The names are not in alphabetical order (GRIS comes last), so the order check on the clone
    // can tell insertion order from sorting by name.
    for (const char* nome : {"FRETE PESO", "PEDAGIO", "GRIS"})
        banco.Executa(QStringLiteral("INSERT INTO CTE_COMP (ID_CTE, XNOME, VCOMP) VALUES (%1, '%2', 10.5)")
                          .arg(origem)
                          .arg(QLatin1String(nome)));
    banco.Executa(
        QStringLiteral("INSERT INTO CTE_CARGA (ID_CTE, CUNID, TPMED, QCARGA) VALUES (%1, 1, 'PESO', 1.2345)").arg(origem));
    // The two document rows fill different columns, one the key and PIN, the other the number and
    // value, so each kind must survive the copy with its own data.
    banco.Executa(QStringLiteral("INSERT INTO CTE_DOC (ID_CTE, TIPO, CHAVE, PIN) VALUES (%1, 1, 'K1', '12')").arg(origem));
    banco.Executa(QStringLiteral("INSERT INTO CTE_DOC (ID_CTE, TIPO, NDOC, VDOC) VALUES (%1, 2, '55', 3)").arg(origem));
    banco.Executa(
        QStringLiteral("INSERT INTO CTE_DOC_ANT (ID_CTE, TIPO, TPDOC, SERIE, NDOC, EMIT_UF) VALUES (%1, 1, 7, '1', '9', "
                       "'MG')")
            .arg(origem));
    banco.Executa(QStringLiteral("INSERT INTO CTE_EVENTOS (ID_CTE, TIPO, SEQUENCIA) VALUES (%1, 2, 1)").arg(origem));
    banco.Executa(QStringLiteral("INSERT INTO CTE_EVENTOS (ID_CTE, TIPO, SEQUENCIA) VALUES (%1, 2, 2)").arg(origem));

    // From here on the configuration is made to differ from the source in each point: series 3
    // against 1, number 15 against 70, production against TPAMB 2, regime 1 against CRT 3, user 7
    // against 1. A value wrongly copied from the source would therefore show up below.
    Contadores(57, 3, 15);
    Config->SetNFAmbienteProducao(true);
    Config->SetRegime(1);
    Config->SetUsuarioID(7);
    int novo = 0;
    ASSERT_TRUE(NovoCTModel()->clona(origem, novo));
    ASSERT_GT(novo, origem);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());

    std::shared_ptr<ICT> ct;
    NovoCTModel()->find(novo, ct);
    EXPECT_EQ(ct->GetMODELO(), 57);
    EXPECT_EQ(ct->GetSITUACAO(), 0);
    EXPECT_EQ(ct->GetSERIE(), 3) << "série da configuração, não a da origem";
    EXPECT_EQ(ct->GetNCT(), 15);
    EXPECT_EQ(ct->GetTPAMB(), 1);
    EXPECT_EQ(ct->GetCRT(), 1);
    // Key, numeric code, protocol, XML, dates and status belong to the issued document, so the
    // draft starts without them; the commercial data checked further down is carried over.
    EXPECT_EQ(ct->GetCCT(), 0);
    EXPECT_TRUE(ct->GetCHAVE().isEmpty());
    EXPECT_TRUE(ct->GetNPROT().isEmpty());
    EXPECT_TRUE(ct->GetXMOTIVO().isEmpty());
    EXPECT_TRUE(ct->GetXML().isEmpty());
    EXPECT_FALSE(ct->GetDATA_EMISSAO().isValid());
    EXPECT_FALSE(ct->GetDATA_AUTORIZACAO().isValid());
    EXPECT_EQ(ct->GetCSTAT(), 0);
    EXPECT_EQ(ct->GetCFOP(), QStringLiteral("5353"));
    EXPECT_EQ(ct->GetUFFIM(), QStringLiteral("PR"));
    EXPECT_EQ(ct->GetXOBS(), QStringLiteral("OBS"));
    EXPECT_EQ(ct->GetDPREV(), QDate(2026, 3, 5));
    EXPECT_EQ(ct->GetVTPREST(), Currency::DeBruto(15000050));
    EXPECT_EQ(ct->GetTOMA_XNOME(), QStringLiteral("TOMADOR LTDA"));
    EXPECT_EQ(ct->GetIBSCBS()->GetCCLASSTRIB(), QStringLiteral("000001"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT ID_USUARIO FROM CTE WHERE ID = %1").arg(novo)), QStringLiteral("7"));
    // The clone took 15 and left 16 as the next number, both in the table and in Config.
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_57")), QStringLiteral("16"));
    EXPECT_EQ(Config->GetNFNumero57(), 16);

    // Componentes na mesma ordem; os outros filhos com os seus valores; sem eventos.
    {
        TQuorDB db;
        // Sorting by ID gives the order of insertion, which the clone must reproduce from the
        // source.
        db.Query.SetSQL(QStringLiteral("SELECT XNOME FROM CTE_COMP WHERE ID_CTE = :ID ORDER BY ID"));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(novo);
        db.Query.Open();
        QStringList nomes;
        for (; !db.Query.Eof(); db.Query.Next()) nomes << db.Query.Fields(0).AsString();
        EXPECT_EQ(nomes, (QStringList{QStringLiteral("FRETE PESO"), QStringLiteral("PEDAGIO"), QStringLiteral("GRIS")}));
    }
    // Each condition built on this filter combines the new id with copied values, so a count of 1
    // proves both that the row exists and that its content is right.
    const QString doNovo = QStringLiteral("ID_CTE = %1").arg(novo);
    EXPECT_EQ(Conta(QStringLiteral("CTE_CARGA"), doNovo + QStringLiteral(" AND QCARGA = 1.2345 AND CUNID = 1")), 1);
    EXPECT_EQ(Conta(QStringLiteral("CTE_DOC"), doNovo + QStringLiteral(" AND CHAVE = 'K1' AND PIN = '12'")), 1);
    EXPECT_EQ(Conta(QStringLiteral("CTE_DOC"), doNovo + QStringLiteral(" AND NDOC = '55' AND VDOC = 3")), 1);
    EXPECT_EQ(Conta(QStringLiteral("CTE_DOC_ANT"), doNovo + QStringLiteral(" AND TPDOC = 7 AND EMIT_UF = 'MG'")), 1);
    EXPECT_EQ(Conta(QStringLiteral("CTE_IBSCBS"), doNovo + QStringLiteral(" AND VBC = 1500")), 1);
    EXPECT_EQ(Conta(QStringLiteral("CTE_EVENTOS"), doNovo), 0);
    // A origem fica como estava.
    EXPECT_EQ(Situacao(origem), 2);
    EXPECT_EQ(Conta(QStringLiteral("CTE_COMP"), QStringLiteral("ID_CTE = %1").arg(origem)), 3);
    // The events stay with the source: both are still here, and none went to the clone.
    EXPECT_EQ(Conta(QStringLiteral("CTE_EVENTOS"), QStringLiteral("ID_CTE = %1").arg(origem)), 2);
}

TEST_F(CTImportaClona, ClonaGaranteOGrupoIBSCBSEPulaNumeroTomado)
{
    // CT-e OS sem grupo IBS/CBS e sem filhos.
    const int origem = NovoPeloModelo(67);
    // Removing the group leaves the clone nothing to copy, so the row expected below must be
    // created by clona itself, with CST left null.
    banco.Executa(QStringLiteral("DELETE FROM CTE_IBSCBS WHERE ID_CTE = %1").arg(origem));
    int novo = 0;
    ASSERT_TRUE(NovoCTModel()->clona(origem, novo));
    EXPECT_EQ(Conta(QStringLiteral("CTE_IBSCBS"), QStringLiteral("ID_CTE = %1").arg(novo)), 1);
    EXPECT_EQ(Texto(QStringLiteral("SELECT CST FROM CTE_IBSCBS WHERE ID_CTE = %1").arg(novo)), QStringLiteral("<NULL>"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT MODELO FROM CTE WHERE ID = %1").arg(novo)), QStringLiteral("67"));
    EXPECT_EQ(NumeroDe(novo), NumeroDe(origem) + 1);

    // O próximo número já tomado (por uma importação) é pulado.
    const int proximo = ValorConfig(QStringLiteral("NF_NUMERO_67")).toInt();
    // This import uses exactly the number the counter was about to issue, which moves the counter
    // one further. If proximo is 3, the import takes 3 and the next clone gets 4.
    ASSERT_TRUE(Importa(Importado(67, 1, proximo)));
    ASSERT_TRUE(NovoCTModel()->clona(origem, novo));
    EXPECT_EQ(NumeroDe(novo), proximo + 1);
    EXPECT_EQ(Conta(QStringLiteral("CTE_IBSCBS"), QStringLiteral("ID_CTE = %1").arg(novo)), 1);

    dialogos.Limpa();
    // novo still holds the previous clone's id, so the 0 that follows shows that a refused call
    // clears it. The dialogs are not emptied between the two calls; both warnings are compared
    // together, in order.
    EXPECT_FALSE(NovoCTModel()->clona(0, novo));
    EXPECT_EQ(novo, 0);
    EXPECT_FALSE(NovoCTModel()->clona(99999, novo));
    EXPECT_EQ(novo, 0);
    EXPECT_EQ(dialogos.Avisos(), (QStringList{QStringLiteral("CT-e sem ID para clonar!"),
                                              QStringLiteral("O CT-e que você quer clonar não existe mais!")}));
}

// Uma coluna nova no cabeçalho e numa tabela filha é copiada sem mudar o
// clone (as listas de colunas vêm do catálogo); a coluna calculada fica de fora.
TEST_F(CTImportaClona, ClonaCopiaColunaNovaDoEsquema)
{
    banco.Executa(QStringLiteral("ALTER TABLE CTE ADD TESTE_NOVA VARCHAR(10)"));
    banco.Executa(QStringLiteral("ALTER TABLE CTE_COMP ADD TESTE_PESO NUMERIC(15,4)"));
    // A computed column cannot be written, so including it in the copy's insert would make the
    // clone fail. The database works it out again on the new row: 4 * 2 = 8.
    banco.Executa(QStringLiteral("ALTER TABLE CTE_COMP ADD TESTE_DOBRO COMPUTED BY (VCOMP * 2)"));
    const int origem = NovoPeloModelo(57);
    banco.Executa(QStringLiteral("UPDATE CTE SET TESTE_NOVA = 'ABC' WHERE ID = %1").arg(origem));
    banco.Executa(
        QStringLiteral("INSERT INTO CTE_COMP (ID_CTE, XNOME, VCOMP, TESTE_PESO) VALUES (%1, 'X', 4, 7.5)").arg(origem));
    int novo = 0;
    ASSERT_TRUE(NovoCTModel()->clona(origem, novo));
    EXPECT_EQ(Texto(QStringLiteral("SELECT TESTE_NOVA FROM CTE WHERE ID = %1").arg(novo)), QStringLiteral("ABC"));
    EXPECT_EQ(Conta(QStringLiteral("CTE_COMP"), QStringLiteral("ID_CTE = %1 AND TESTE_PESO = 7.5 AND TESTE_DOBRO = 8")
                                                    .arg(novo)),
              1);
}

// Uma falha no meio do clone desfaz tudo; o número que ele tomou fica com a
// estação, e o próximo CT-e dela o usa.
TEST_F(CTImportaClona, ClonaQueFalhaNaoDeixaNadaNemPerdeONumero)
{
    const int origem = NovoPeloModelo(57);
    banco.Executa(QStringLiteral("INSERT INTO CTE_COMP (ID_CTE, XNOME, VCOMP) VALUES (%1, 'X', 4)").arg(origem));
    const QString antes = ValorConfig(QStringLiteral("NF_NUMERO_57"));
    banco.Executa(QStringLiteral("CREATE EXCEPTION TESTE_FALHA 'falha de teste'"));
    banco.Executa(QStringLiteral("CREATE TRIGGER TESTE_FALHA_CARGA FOR CTE_CARGA BEFORE INSERT AS BEGIN "
                                 "EXCEPTION TESTE_FALHA; END"));
    // The trigger has to be off while the source receives its own cargo row, or this setup insert
    // would fail. Once active again, it hits the clone when it copies that row.
    banco.Executa(QStringLiteral("ALTER TRIGGER TESTE_FALHA_CARGA INACTIVE"));
    banco.Executa(QStringLiteral("INSERT INTO CTE_CARGA (ID_CTE, CUNID, TPMED, QCARGA) VALUES (%1, 1, 'P', 1)").arg(origem));
    banco.Executa(QStringLiteral("ALTER TRIGGER TESTE_FALHA_CARGA ACTIVE"));
    const int linhas = Inteiro(QStringLiteral("SELECT COUNT(*) FROM CTE"));
    // Starting at -1 shows that clona sets the output to 0 even when it ends by throwing.
    int novo = -1;
    try {
        NovoCTModel()->clona(origem, novo);
        FAIL() << "deveria lançar";
    } catch (const EQuor& e) {
        EXPECT_TRUE(e.Mensagem().contains(QStringLiteral("Erro ao clonar o CT-e!"))) << e.Mensagem().toStdString();
    }
    EXPECT_EQ(novo, 0);
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM CTE")), linhas);
    // The single component left is the source's own; none copied for the clone may survive.
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM CTE_COMP")), 1);
    // The counter is not rolled back with the clone. If antes is 2, the failed clone took 2 and
    // the stored value stays at 3.
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_57")).toInt(), antes.toInt() + 1);
    const int seguinte = NovoPeloModelo(57);
    // The next draft receives the number the failed clone had taken (2 in that example), and the
    // counter stays at 3, so the sequence has no gap.
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT NCT FROM CTE WHERE ID = %1").arg(seguinte)), antes.toInt());
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_57")).toInt(), antes.toInt() + 1);
}

} // namespace

}  // namespace ct_importa_clona_test
