// Modelo de manifestos num banco embarcado de verdade: numeração pelo
// contador, gravação e alteração, travas de edição, exclusão, carga, lista e
// contagens.
#include "platform/EstadosBR.h"
#include "tests/issuing_mdfe/MDFTeste.h"
#include "tests/support/DataHoraGravada.h"

#include <QStandardItemModel>

namespace mdf_model_test {

namespace {

// SalvaNovo creates drafts through the model and takes their number from the counter, while
// InsereMDF places rows with a chosen series, number and status, which is how the other situations
// are set up. Most steps use a fresh model from NovoMDFModel, where Modo(1) inserts and Modo(2)
// updates the manifest given to MDF when salvar is called. Updates made directly through banco
// play the part of another station changing the row. A refused save returns false and leaves a
// warning in dialogos, whereas an unreadable counter or an unknown table name throws EQuor.
class MDFModel : public TesteMDF {
protected:
    // Every update goes through mode 2 on a new model, so nothing but the manifest itself is
    // carried from one save to the next.
    bool Altera(const std::shared_ptr<IMDF>& m) { return NovoMDFModel()->Modo(2).MDF(m).salvar(); }
    // Hoje no estado da empresa (o mesmo "hoje" do modelo).
    QDate Hoje() { return DataHoraNaUF(QStringLiteral("SP"), QDateTime::currentDateTimeUtc()).date(); }
};

TEST_F(MDFModel, SemContadorOPrimeiroComecaPelaMemoria)
{
    ASSERT_TRUE(ValorConfig(QStringLiteral("NF_NUMERO_58")).isEmpty());
    // With no stored counter, the number remembered by Config is the only source for the first
    // manifest.
    Config->LembraNFNumero(58, 12);
    std::shared_ptr<IMDF> m;
    const int id = SalvaNovo(&m);
    ASSERT_GT(id, 0);
    EXPECT_EQ(m->GetNMDF(), 12);
    EXPECT_EQ(NumeroDe(id), 12);
    // The counter holds the next number to use, not the last one used: 12 is issued and 13 is
    // stored. The value in Config must move along with it.
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_58")), QStringLiteral("13"));
    EXPECT_EQ(Config->GetNFNumero58(), 13);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

// Cadastro e clone gravam a data e a hora do relógio do estado da empresa
// (AC, -05:00): nem o relógio do servidor do banco nem o da máquina, em
// qualquer fuso.
TEST_F(MDFModel, DataDoCadastroNoRelogioDoEstadoEmQualquerFuso)
{
    // The state is changed so that the expected clock is not the one of SP, which the other tests
    // rely on.
    Config->SetUF(QStringLiteral("AC"));
    const char* const estado = "America/Rio_Branco";
    const QString mdfe = QStringLiteral("MDFE");
    for (const char* zona : FusosDeMaquina) {
        SCOPED_TRACE(zona);
        // Declared before the save, so that both the new manifest and its copy are stamped while
        // this zone is in force.
        TFusoDaMaquina fuso(zona);
        const int id = SalvaNovo();
        ASSERT_GT(id, 0);
        EXPECT_TRUE(GravadaAgoraNoFuso(mdfe, id, QStringLiteral("DATA_CADASTRO"), QStringLiteral("HORA_CADASTRO"), estado));
        // The clone is a new record and gets its own registration date and time; the check runs on
        // copia, not on id.
        int copia = 0;
        ASSERT_TRUE(NovoMDFModel()->clona(id, copia));
        EXPECT_TRUE(GravadaAgoraNoFuso(mdfe, copia, QStringLiteral("DATA_CADASTRO"), QStringLiteral("HORA_CADASTRO"), estado));
    }
    EXPECT_TRUE(dialogos.Avisos().isEmpty()) << dialogos.Avisos().join(QLatin1Char('|')).toStdString();
}

TEST_F(MDFModel, DuasGravacoesSeguidasTemNumerosSeguidos)
{
    // Starts the counter at 41, so the two saves must take 41 and 42 and leave 43 for the next.
    GravaConfig(QStringLiteral("NF_NUMERO_58"), QStringLiteral("41"));
    std::shared_ptr<IMDF> a = NovoMDFModel()->novo();
    a->SetNMDF(900); // o número do registro é só prévia: quem manda é o contador
    int idA = 0;
    // The proposed 900 is ignored by an insert; salvar returns the new ID through its argument.
    ASSERT_TRUE(NovoMDFModel()->Modo(1).MDF(a).salvar(idA));
    const int idB = SalvaNovo();
    EXPECT_EQ(NumeroDe(idA), 41);
    EXPECT_EQ(NumeroDe(idB), 42);
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_58")), QStringLiteral("43"));
    EXPECT_EQ(SituacaoDe(idA), 0);
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT ID_USUARIO FROM MDFE WHERE ID = %1").arg(idA)), 1);
    // Um número já tomado na série (importado em cima do contador) é pulado.
    InsereMDF(1, 43, 2);
    // The counter stands at 43, but series 1 already has that number, so the save moves on to 44
    // instead of failing.
    EXPECT_EQ(NumeroDe(SalvaNovo()), 44);
}

TEST_F(MDFModel, ContadorQueNaoEhNumeroNaoGravaNada)
{
    GravaConfig(QStringLiteral("NF_NUMERO_58"), QStringLiteral("ABC"));
    // The exception is caught by hand because its message is checked too. FAIL is reached only if
    // the save wrongly returns.
    try {
        SalvaNovo();
        FAIL() << "deveria lançar";
    } catch (const EQuor& e) {
        EXPECT_TRUE(e.Mensagem().contains(QStringLiteral("Erro ao salvar o MDF-e!"))) << e.Mensagem().toStdString();
    }
    // The failed save must leave no row behind.
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE")), 0);
}

TEST_F(MDFModel, RegrasDaGravacaoRecusamAntesDoBanco)
{
    // Each case breaks one rule and leaves the fields checked before it valid. The last two carry
    // ID 5 to get past the missing ID check. No manifest 5 exists, yet the warning is about the
    // number, which shows the rules run before the record is looked up. 1000 and 1000000000 are
    // one above the upper limits.
    struct Caso {
        int modo;
        int modelo;
        int serie;
        int id;
        int numero;
        const char* aviso;
    };
    const Caso casos[] = {
        {1, 57, 1, 0, 0, "Modelo do MDF-e inválido (use 58)!"},
        {3, 58, 1, 0, 0, "Ação inválida para salvar o MDF-e!"},
        {2, 58, 1, 0, 0, "MDF-e sem ID para editar!"},
        {1, 58, 1000, 0, 0, "Série inválida (use de 0 a 999)!"},
        {1, 58, -1, 0, 0, "Série inválida (use de 0 a 999)!"},
        {2, 58, 1, 5, -3, "Número do MDF-e inválido (use de 1 a 999999999)!"},
        {2, 58, 1, 5, 1000000000, "Número do MDF-e inválido (use de 1 a 999999999)!"},
    };
    for (const Caso& c : casos) {
        dialogos.Limpa();
        std::shared_ptr<IMDF> m = NovoMDF();
        m->SetMODELO(int16_t(c.modelo));
        m->SetSERIE(int16_t(c.serie));
        m->SetID(c.id);
        m->SetNMDF(c.numero);
        // Starts at -1 so that the 0 checked below can only come from salvar, which clears the ID
        // when it refuses.
        int id = -1;
        EXPECT_FALSE(NovoMDFModel()->Modo(c.modo).MDF(m).salvar(id)) << c.aviso;
        EXPECT_EQ(id, 0);
        EXPECT_EQ(dialogos.Avisos(), QStringList{QString::fromUtf8(c.aviso)});
    }
    dialogos.Limpa();
    // MDF was never called on this model, so salvar has to notice the missing manifest before
    // reading any field.
    EXPECT_FALSE(NovoMDFModel()->Modo(1).salvar());
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("O MDF-e não foi informado para salvar!")});
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE")), 0);
    EXPECT_TRUE(ValorConfig(QStringLiteral("NF_NUMERO_58")).isEmpty()) << "nenhum número gasto";

    // Série 0 é aceita.
    std::shared_ptr<IMDF> m = NovoMDFModel()->novo();
    m->SetSERIE(0);
    EXPECT_TRUE(NovoMDFModel()->Modo(1).MDF(m).salvar());
}

TEST_F(MDFModel, AlteracaoGravaOsCamposEMantemOuTrocaONumero)
{
    std::shared_ptr<IMDF> m;
    const int id = SalvaNovo(&m);
    // A second object is read from the database, while m keeps the number first issued, to compare
    // with after the update.
    const std::shared_ptr<IMDF> lido = NovoMDFModel()->find(id);
    lido->SetNMDF(0); // 0 mantém o número gravado
    // Entered in lower case, with a hyphen or with dots, and expected back normalised: "sc"
    // becomes "SC", "abc-1234" becomes "ABC1234" and the CPF keeps digits only.
    lido->SetUFFIM(QStringLiteral("sc"));
    lido->SetVEIC_PLACA(QStringLiteral("abc-1234"));
    // Raw amounts go in and the same raw amounts must come back, so no digit may be lost on the
    // way through the database.
    lido->SetQCARGA(Currency::DeBruto(12345678));
    lido->SetVCARGA(Currency::DeBruto(987654300));
    lido->SetDHINIVIAGEM(QDateTime(QDate(2026, 3, 10), QTime(8, 30)));
    lido->SetCIOT_CNPJCPF(QStringLiteral("123.456.789-09"));
    ASSERT_TRUE(Altera(lido));
    const std::shared_ptr<IMDF> depois = NovoMDFModel()->find(id);
    EXPECT_EQ(depois->GetNMDF(), m->GetNMDF());
    EXPECT_EQ(depois->GetUFFIM(), QStringLiteral("SC"));
    EXPECT_EQ(depois->GetVEIC_PLACA(), QStringLiteral("ABC1234"));
    EXPECT_EQ(depois->GetQCARGA(), Currency::DeBruto(12345678));
    EXPECT_EQ(depois->GetVCARGA(), Currency::DeBruto(987654300));
    EXPECT_EQ(depois->GetDHINIVIAGEM(), QDateTime(QDate(2026, 3, 10), QTime(8, 30)));
    EXPECT_EQ(depois->GetCIOT_CNPJCPF(), QStringLiteral("12345678909"));
    // Fields nobody filled in are stored as NULL, not as zero or as an empty text.
    EXPECT_EQ(TextoDe(id, QStringLiteral("VEIC_TARA")), QStringLiteral("<NULL>"));
    EXPECT_EQ(TextoDe(id, QStringLiteral("RNTRC")), QStringLiteral("<NULL>"));

    // Série e número de outro manifesto: aviso com os dois, nada muda.
    InsereMDF(2, 77);
    // The number alone is not the conflict: series and number together must be unique, so both are
    // set to those of the other row.
    depois->SetSERIE(2);
    depois->SetNMDF(77);
    dialogos.Limpa();
    EXPECT_FALSE(Altera(depois));
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral("Já existe MDF-e série 2, número 77 — escolha outra série ou outro número.")});
    // The object in memory already says 77, so the check reads the database, where the first
    // number must still stand.
    EXPECT_EQ(NumeroDe(id), m->GetNMDF());
    // The object refused a moment ago is saved again in series 2 with a free number, so a refusal
    // does not spoil it for a new attempt.
    depois->SetNMDF(78);
    EXPECT_TRUE(Altera(depois));
    EXPECT_EQ(NumeroDe(id), 78);
}

// O manifesto saiu da edição (outra estação o transmitiu) ou sumiu: nada é
// gravado e o usuário é avisado, em vez de a edição se perder calada.
TEST_F(MDFModel, AlteracaoForaDaEdicaoAvisaENaoGrava)
{
    const int id = SalvaNovo();
    // Read while still a draft. The status changes only in the database afterwards, so the refusal
    // must come from the stored status at the time of saving and not from the one in memory.
    const std::shared_ptr<IMDF> m = NovoMDFModel()->find(id);
    banco.Executa(QStringLiteral("UPDATE MDFE SET SITUACAO = 2 WHERE ID = %1").arg(id));
    m->SetUFFIM(QStringLiteral("RS"));
    EXPECT_FALSE(Altera(m));
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral("Este MDF-e está autorizado e não pode mais ser alterado!")});
    // PR is the value written when the draft was created; RS must not have reached the row.
    EXPECT_EQ(TextoDe(id, QStringLiteral("UFFIM")), QStringLiteral("PR"));

    // The same stale object now points to a row that is gone, which calls for a different warning
    // from the locked one.
    banco.Executa(QStringLiteral("DELETE FROM MDFE WHERE ID = %1").arg(id));
    dialogos.Limpa();
    EXPECT_FALSE(Altera(m));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("O MDF-e deste registro não existe mais!")});

    // Rejeitado continua editável.
    const int rej = SalvaNovo();
    // Status 3 is the other one that still accepts changes, so the rejected manifest can be
    // corrected.
    banco.Executa(QStringLiteral("UPDATE MDFE SET SITUACAO = 3 WHERE ID = %1").arg(rej));
    const std::shared_ptr<IMDF> r = NovoMDFModel()->find(rej);
    r->SetUFFIM(QStringLiteral("RS"));
    EXPECT_TRUE(Altera(r));
    EXPECT_EQ(TextoDe(rej, QStringLiteral("UFFIM")), QStringLiteral("RS"));
}

TEST_F(MDFModel, FindDeIDInexistenteDaOsPadroes)
{
    // find gives back an object even when there is no row, so callers recognise a missing manifest
    // by ID 0 and not by a null pointer. Zero and negative IDs behave like an unknown one.
    for (int id : {0, -1, 9999}) {
        const std::shared_ptr<IMDF> m = NovoMDFModel()->find(id);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->GetID(), 0);
        EXPECT_EQ(m->GetMODELO(), 58);
        EXPECT_EQ(m->GetSERIE(), 1);
        EXPECT_EQ(m->GetTPEMIT(), 2);
        EXPECT_EQ(m->GetMODAL(), 1);
    }
}

TEST_F(MDFModel, NovoTrazOsPadroesDaEmpresaSemTocarNoBanco)
{
    // Without production the environment code is 2; switching it on further down makes the next
    // novo return 1, so the setting is read on each call.
    Config->SetNFAmbienteProducao(false);
    Config->SetNFSerie58(3);
    Config->LembraNFNumero(58, 55);
    const std::shared_ptr<IMDF> m = NovoMDFModel()->novo();
    EXPECT_EQ(m->GetTPAMB(), 2);
    EXPECT_EQ(m->GetUFINI(), QStringLiteral("SP"));
    EXPECT_EQ(m->GetSERIE(), 3);
    // This is the remembered number, shown as a preview; the final one is settled by the counter
    // when the manifest is saved.
    EXPECT_EQ(m->GetNMDF(), 55);
    EXPECT_EQ(m->GetID(), 0);
    Config->SetNFAmbienteProducao(true);
    EXPECT_EQ(NovoMDFModel()->novo()->GetTPAMB(), 1);
}

TEST_F(MDFModel, ExcluiSoRascunhoEOsFilhosVaoJunto)
{
    const int id = SalvaNovo();
    // Adds a child of two kinds, so that the deletion has to clear more than one table.
    banco.Executa(QStringLiteral("INSERT INTO MDFE_DESCARGA (ID_MDFE, CMUNDESCARGA) VALUES (%1, 4106902)").arg(id));
    banco.Executa(QStringLiteral("INSERT INTO MDFE_EVENTOS (ID_MDFE, TIPO) VALUES (%1, 1)").arg(id));
    const int rejeitado = InsereMDF(1, 500, 3);

    // A rejected manifest can be edited but not deleted. The model only returns false here,
    // without a dialog, so telling the user is up to the caller.
    EXPECT_FALSE(NovoMDFModel()->exclui(rejeitado));
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    EXPECT_EQ(SituacaoDe(rejeitado), 3);

    EXPECT_TRUE(NovoMDFModel()->exclui(id));
    // Counting the whole table is enough, because only the deleted manifest had children.
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE_DESCARGA")), 0);
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE_EVENTOS")), 0);
    // The second deletion finds no row and returns false without a word; the single warning
    // checked below belongs to ID 0.
    EXPECT_FALSE(NovoMDFModel()->exclui(id));

    EXPECT_FALSE(NovoMDFModel()->exclui(0));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("MDF-e sem ID para excluir!")});
}

TEST_F(MDFModel, TravasDeEdicao)
{
    // ID 0 is refused silently, unlike 9999 below, which is reported as a record that no longer
    // exists.
    EXPECT_FALSE(MDFEmEdicao(0));
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());

    const int rascunho = SalvaNovo();
    const int encerrado = InsereMDF(1, 300, 6);
    EXPECT_TRUE(MDFEmEdicao(rascunho));
    EXPECT_FALSE(MDFEmEdicao(encerrado));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Este MDF-e está encerrado e não pode mais ser alterado!")});
    dialogos.Limpa();
    EXPECT_FALSE(MDFEmEdicao(9999));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("O MDF-e deste registro não existe mais!")});

    // Builds the chain from document to unloading place to closed manifest, so the lock can be
    // asked for from one and from two levels below.
    const int descarga = InsereID(
        QStringLiteral("INSERT INTO MDFE_DESCARGA (ID_MDFE, CMUNDESCARGA) VALUES (%1, 4106902) RETURNING ID").arg(encerrado));
    banco.Executa(QStringLiteral("INSERT INTO MDFE_DESC_DOC (ID_DESCARGA, MODELO, CHAVE) VALUES (%1, 55, '1')").arg(descarga));
    const int doc = Inteiro(QStringLiteral("SELECT MAX(ID) FROM MDFE_DESC_DOC"));

    dialogos.Limpa();
    // The table name is given in lower case here and in upper case further down; both must be
    // accepted.
    EXPECT_FALSE(MDFEmEdicaoPeloFilho(QStringLiteral("mdfe_descarga"), descarga));
    EXPECT_FALSE(MDFEmEdicaoPelaNeta(QStringLiteral("MDFE_DESC_DOC"), QStringLiteral("MDFE_DESCARGA"),
                                     QStringLiteral("ID_DESCARGA"), doc));
    // One warning from each route, with the same text, since both end up at the status of the same
    // manifest.
    EXPECT_EQ(dialogos.Avisos(),
              (QStringList{QStringLiteral("Este MDF-e está encerrado e não pode mais ser alterado!"),
                           QStringLiteral("Este MDF-e está encerrado e não pode mais ser alterado!")}));

    // Only the manifest's status changes, not its children, and both routes open. The lock is
    // therefore read from the manifest on each call.
    banco.Executa(QStringLiteral("UPDATE MDFE SET SITUACAO = 3 WHERE ID = %1").arg(encerrado));
    dialogos.Limpa();
    EXPECT_TRUE(MDFEmEdicaoPeloFilho(QStringLiteral("MDFE_DESCARGA"), descarga));
    EXPECT_TRUE(MDFEmEdicaoPelaNeta(QStringLiteral("MDFE_DESC_DOC"), QStringLiteral("MDFE_DESCARGA"),
                                    QStringLiteral("ID_DESCARGA"), doc));
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());

    // When the child row is missing there is no way to reach a manifest, so a single text covers
    // both possible causes.
    EXPECT_FALSE(MDFEmEdicaoPeloFilho(QStringLiteral("MDFE_CONDUTOR"), 9999));
    EXPECT_FALSE(MDFEmEdicaoPelaNeta(QStringLiteral("MDFE_SEGURO_AVERB"), QStringLiteral("MDFE_SEGURO"),
                                     QStringLiteral("ID_MDFE_SEGURO"), 9999));
    EXPECT_EQ(dialogos.Avisos(),
              (QStringList{QStringLiteral("O registro não existe mais, ou o MDF-e dele foi excluído!"),
                           QStringLiteral("O registro não existe mais, ou o MDF-e dele foi excluído!")}));

    // Só nomes conhecidos entram no texto do SQL.
    EXPECT_THROW(MDFEmEdicaoPeloFilho(QStringLiteral("MDFE F; DELETE FROM MDFE --"), 1), EQuor);
    // Both tables are known, but MDFE_SEGURO is not the parent of MDFE_DESC_DOC, so the
    // combination is checked and not just each name.
    EXPECT_THROW(MDFEmEdicaoPelaNeta(QStringLiteral("MDFE_DESC_DOC"), QStringLiteral("MDFE_SEGURO"),
                                     QStringLiteral("ID_DESCARGA"), 1),
                 EQuor);
}

TEST_F(MDFModel, TextosDaSituacao)
{
    // frase fits inside a sentence such as "Este MDF-e está encerrado e não pode mais ser
    // alterado!", while lista stands alone in a column. The values 8 and -1 lie on either side of
    // the known range and give the fallback texts.
    const struct {
        int situacao;
        const char* frase;
        const char* lista;
    } casos[] = {
        {0, "em rascunho", "Rascunho"}, {1, "sendo transmitido", "Transmitindo"}, {2, "autorizado", "Autorizado"},
        {3, "rejeitado", "Rejeitado"},  {4, "cancelado", "Cancelado"},            {5, "denegado", "Denegado"},
        {6, "encerrado", "Encerrado"},  {7, "autorizado na SEFAZ com outro conteúdo", "Autorizado na SEFAZ com outro conteúdo"},
        {8, "em situação desconhecida", "-"},     {-1, "em situação desconhecida", "-"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(SituacaoTexto(c.situacao), QString::fromUtf8(c.frase));
        EXPECT_EQ(SituacaoLista(c.situacao), QString::fromUtf8(c.lista));
    }
    // Only 0 and 3 open the edit, and they do so without a dialog; the refusal of 1 uses the
    // phrase tested above.
    EXPECT_TRUE(LiberaEdicaoMDFe(0));
    EXPECT_TRUE(LiberaEdicaoMDFe(3));
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    EXPECT_FALSE(LiberaEdicaoMDFe(1));
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral("Este MDF-e está sendo transmitido e não pode mais ser alterado!")});
}

TEST_F(MDFModel, ContagensDePendentesENaoEncerrados)
{
    // One manifest for each status from 0 to 6. Pending are 0, 1 and 3, hence 3.
    for (int s : {0, 1, 3, 2, 4, 5, 6}) InsereMDF(1, 100 + s, s);
    EXPECT_EQ(NovoMDFModel()->contaPendentes(), 3);

    // Clears the first part's rows, as its authorised manifest would add to the counts that
    // follow.
    banco.Executa(QStringLiteral("DELETE FROM MDFE"));
    const QDate hoje = Hoje();
    // Com 7 dias conta o autorizado em qualquer hora de hoje-7 e não o de hoje-6.
    auto autorizado = [&](int numero, const QDateTime& quando) {
        // Status 2 with a chosen authorisation moment, kept to the second because the cases sit
        // right at the turn of a day.
        return InsereMDF(1, numero, 2, QStringLiteral("DATA_AUTORIZACAO"),
                         QStringLiteral("'%1'").arg(quando.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    };
    autorizado(1, QDateTime(hoje.addDays(-7), QTime(23, 59, 59)));
    autorizado(2, QDateTime(hoje.addDays(-6), QTime(0, 0, 0)));
    autorizado(3, QDateTime(hoje, QTime(12, 0)));
    // Sem data de autorização vale a de emissão, depois a de cadastro (hoje).
    InsereMDF(1, 4, 2, QStringLiteral("DATA_EMISSAO"),
              QStringLiteral("'%1'").arg(hoje.addDays(-30).toString(QStringLiteral("yyyy-MM-dd"))));
    // O cadastro vai com o dia do estado: o CURRENT_DATE do banco segue o
    // fuso da máquina e, entre 00:00 e 03:00 UTC, já é amanhã para SP.
    banco.Executa(QStringLiteral("UPDATE MDFE SET DATA_CADASTRO = '%1' WHERE ID = %2")
                      .arg(hoje.toString(QStringLiteral("yyyy-MM-dd")))
                      .arg(InsereMDF(1, 5, 2)));
    // Encerrado não conta.
    InsereMDF(1, 6, 6, QStringLiteral("DATA_AUTORIZACAO"), QStringLiteral("'2020-01-01 10:00:00'"));
    auto m = NovoMDFModel();
    // Counts number 1, authorised at 23:59:59 seven days ago, and number 4, whose issue date is 30
    // days old. Number 2 is just one second later than number 1 but belongs to the next day.
    EXPECT_EQ(m->contaNaoEncerrados(7), 2);
    // One day less lets in number 2 as well, from midnight six days ago, so the count goes from 2
    // to 3.
    EXPECT_EQ(m->contaNaoEncerrados(6), 3);
    // Negativo vale 0: todo autorizado antes de amanhã.
    EXPECT_EQ(m->contaNaoEncerrados(-5), 5);
    // With zero days today's manifests count too, so numbers 1 to 5 are all in and only the closed
    // number 6 stays out.
    EXPECT_EQ(m->contaNaoEncerrados(0), 5);
}

TEST_F(MDFModel, ListaDoPeriodoComStatusRotaEDocumentos)
{
    // This row has everything the list puts together, while the next one lacks the state of origin
    // and CSTAT.
    const int a = InsereMDF(1, 10, 2, QStringLiteral("UFINI, UFFIM, CSTAT, VCARGA, DATA_EMISSAO, XML"),
                            QStringLiteral("'PR', 'SP', 100, 1500.5, '2026-03-10', '<mdfeProc/>'"));
    const int b = InsereMDF(1, 11, 0, QStringLiteral("UFFIM, DATA_EMISSAO"), QStringLiteral("'SC', '2026-03-10'"));
    // Dated one day after the end of the period, so it must not appear.
    InsereMDF(1, 12, 0, QStringLiteral("DATA_EMISSAO"), QStringLiteral("'2026-04-01'"));
    // Two unloading places with two documents each give 4 documents for the first manifest.
    for (int i = 0; i < 2; ++i) {
        banco.Executa(QStringLiteral("INSERT INTO MDFE_DESCARGA (ID_MDFE, CMUNDESCARGA) VALUES (%1, 3550308)").arg(a));
        const int d = Inteiro(QStringLiteral("SELECT MAX(ID) FROM MDFE_DESCARGA"));
        banco.Executa(QStringLiteral("INSERT INTO MDFE_DESC_DOC (ID_DESCARGA, MODELO) VALUES (%1, 55)").arg(d));
        banco.Executa(QStringLiteral("INSERT INTO MDFE_DESC_DOC (ID_DESCARGA, MODELO) VALUES (%1, 57)").arg(d));
    }

    QStandardItemModel dados;
    NovoMDFModel()->get(dados, QDate(2026, 3, 1), QDate(2026, 3, 31));
    // Looks columns up by header name, so the test does not fix their order; -1 means the column
    // is absent.
    auto coluna = [&](const char* nome) {
        for (int c = 0; c < dados.columnCount(); ++c)
            if (dados.headerData(c, Qt::Horizontal).toString() == QLatin1String(nome)) return c;
        return -1;
    };
    // Asserted first because item() returns null for a missing row. It also shows that the
    // manifest with four documents takes a single line.
    ASSERT_EQ(dados.rowCount(), 2);
    for (const char* nome : {"ID", "SERIE", "NMDF", "CHAVE", "DATA", "SITUACAO", "VCARGA", "VEIC_PLACA", "ROTA",
                             "QTDDOC", "STATUS", "DATA_ENCERRAMENTO"})
        EXPECT_GE(coluna(nome), 0) << nome;
    // Mesma data: o ID maior primeiro.
    EXPECT_EQ(dados.item(0, coluna("ID"))->text().toInt(), b);
    EXPECT_EQ(dados.item(0, coluna("STATUS"))->text(), QStringLiteral("Rascunho"));
    // A missing state of origin is shown as "?" instead of leaving the route blank on that side.
    EXPECT_EQ(dados.item(0, coluna("ROTA"))->text(), QStringLiteral("? > SC"));
    EXPECT_EQ(dados.item(0, coluna("QTDDOC"))->text().toInt(), 0);
    // CSTAT is added in brackets when there is one; the draft above has none and shows the bare
    // status.
    EXPECT_EQ(dados.item(1, coluna("STATUS"))->text(), QStringLiteral("Autorizado [100]"));
    EXPECT_EQ(dados.item(1, coluna("ROTA"))->text(), QStringLiteral("PR > SP"));
    EXPECT_EQ(dados.item(1, coluna("QTDDOC"))->text().toInt(), 4);

    // The same model is filled again with a period that has no manifests, so the two earlier rows
    // must be removed rather than kept.
    NovoMDFModel()->get(dados, QDate(2025, 1, 1), QDate(2025, 1, 31));
    EXPECT_EQ(dados.rowCount(), 0);
    EXPECT_GE(coluna("STATUS"), 0) << "as colunas ficam mesmo sem linhas";
}

} // namespace

}  // namespace mdf_model_test
