// Uma estação grava uma linha no CT-e ou no MDF-e enquanto outra o transmite,
// num servidor Firebird de verdade, nas três ordens: a gravação com a
// transação ainda aberta quando a transmissão chega; a gravação entre a
// montagem do documento e a tomada dele para o envio; a gravação com o
// documento já tomado e no envio. A linha está no documento assinado ou é
// recusada com o motivo; nunca fica num documento que saiu sem ela.
//
// O teste pai inicia o servidor e as autorizadoras, grava os documentos,
// transmite, e roda este mesmo executável só com o teste "EstacaoQueGrava"
// (TOutraEstacao), que grava a linha pelo modelo da tela quando o pai manda.
#include "tests/bridge/PonteApoio.h"
#include "tests/bridge/SefazFalsaCTe.h"
#include "tests/bridge/SefazFalsaMDFe.h"
#include "tests/support/CTeDeTeste.h"
#include "tests/support/OutraEstacao.h"
#include "tests/support/ServidorFirebird.h"

#include "fiscal/cte/DoxCTe.h"
#include "issuing/cte/model.cte.h"
#include "issuing/cte/model.cte_filhos.h"
#include "issuing/documento/model.documento_comum.h"
#include "issuing/documento/model.documento_envio.h"
#include "issuing/mdfe/model.mdf.h"
#include "issuing/mdfe/model.mdf_filhos.h"
#include "platform/PastaPrograma.h"

#include <QTimeZone>

namespace transporte_linha_concorrente_test {

namespace {

// INSERT ... RETURNING ID confirmado; devolve o ID.
int Insere(const QString& sql)
{
    TQuorDB db;
    db.Query.SetSQL(sql);
    db.Query.Open();
    const int id = db.Query.Fields(0).AsInteger();
    db.Conexao.Commit();
    return id;
}

// O XML gravado no documento.
QString XMLGravado(const QString& tabela, int id)
{
    TQuorDB db;
    db.Query.SetSQL(QStringLiteral("SELECT XML FROM ") + tabela + QStringLiteral(" WHERE ID = :ID"));
    db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
    db.Query.Open();
    const QString xml = db.Query.Eof() ? QString() : db.Query.Fields(0).AsString();
    db.Query.Close();
    return xml;
}

// Chave de NF-e válida (o número muda a chave).
QString ChaveNFe(int numero)
{
    return MontarChaveAcesso(35, QStringLiteral("11222333000181"), 1,
                             QDateTime(QDate(2024, 3, 1), QTime(8, 0), QTimeZone("America/Sao_Paulo")), numero, 1,
                             87654321, 55);
}

class TransmissaoComLinhaConcorrente : public TesteComDialogos {
protected:
    static void TearDownTestSuite() { ParaServidorFirebirdDosTestes(); }
};

// A estação que grava uma linha no documento (uma NF-e transportada no CT-e,
// um condutor no MDF-e): espera o sinal do pai, ou grava logo e fica com a
// transação aberta até o pai soltar ("segura"). Escreve em "gravou" o
// resultado e os avisos.
TEST_F(TransmissaoComLinhaConcorrente, EstacaoQueGrava)
{
    if (!TOutraEstacao::EhFilho()) GTEST_SKIP() << "só roda como estação do teste da linha gravada na transmissão";
    ASSERT_TRUE(TOutraEstacao::ConectaComoFilho());
    if (TOutraEstacao::Variavel("ACAO") == QLatin1String("segura")) {
        DocumentoComum::DefineAntesDeConfirmarNoDocumento([](const QString&, int) {
            TOutraEstacao::AvisaPai(QStringLiteral("segurando"));
            TOutraEstacao::EsperaPai(QStringLiteral("solta"));
        });
    } else {
        ASSERT_TRUE(TOutraEstacao::EsperaPai(QStringLiteral("grava")));
    }
    bool ok = false;
    QString erro;
    const int id = TOutraEstacao::Inteiro("DOC");
    try {
        if (TOutraEstacao::Variavel("TIPO") == QLatin1String("MDFE"))
            ok = NovoMDFCondutorModel()->adiciona(id, QStringLiteral("MARIA DE SOUZA"), QStringLiteral("11144477735"));
        else
            ok = NovoCTDocModel()->adicionaNFe(id, TOutraEstacao::Variavel("CHAVE"), QString(), QDate());
    } catch (const std::exception& e) {
        erro = QString::fromUtf8(e.what());
    }
    DocumentoComum::DefineAntesDeConfirmarNoDocumento(nullptr);
    TOutraEstacao::AvisaPai(QStringLiteral("gravou"), (QString::number(ok ? 1 : 0) + QLatin1Char(' ') + erro +
                                                       dialogos.Avisos().join(QStringLiteral(" | ")))
                                                          .toUtf8());
    TOutraEstacao::Desconecta();
}

TEST_F(TransmissaoComLinhaConcorrente, LinhaGravadaDuranteATransmissao)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    const TCertificadosTeste& certs = TCertificadosTeste::Instancia();
    ASSERT_TRUE(certs.Ok()) << certs.Erro().toStdString();
    SefazFalsaCTe::TAutorizadoraCTe sefazCTe;
    ASSERT_TRUE(sefazCTe.servidor.Ok()) << sefazCTe.servidor.Erro().toStdString();
    SefazFalsaMDFe::TAutorizadora sefazMDFe;
    ASSERT_TRUE(sefazMDFe.servidor.Ok()) << sefazMDFe.servidor.Erro().toStdString();

    TBancoTeste banco(*servidor, true);
    IniciaConfig();
    NFeDeTesteNasConfiguracoes(pasta.Arquivo(QStringLiteral("XMLs")));
    EmpresaTesteNasConfiguracoes();
    Config->SetNFRNTRC(QStringLiteral("12345678"));
    const QString enderecoMDFe = sefazMDFe.servidor.Endereco();
    SefazFalsaCTe::ApontaComponentesCTe(sefazCTe.servidor, [enderecoMDFe](TDoxDFe& c) {
        c.Configuracoes().WebServices().SetParams(SefazFalsaMDFe::TabelaServicos(enderecoMDFe));
        c.Configuracoes().WebServices().SetArquivoCA(TServidorHttpsFalso::ArquivoCAServidor());
        c.LerParamsIni(false);
    });
    DefineEspera([](int) {});
    // A estação filha do caso, e o que a tomada do documento faz com ela.
    TOutraEstacao* estacao = nullptr;
    bool gravaAntesDaTomada = false;
    DefineAntesDeRegistrarEnvioDocumento([&](int, int) {
        // O documento já foi lido e assinado, e ainda não foi tomado.
        if (gravaAntesDaTomada && estacao) {
            gravaAntesDaTomada = false;
            estacao->Avisa(QStringLiteral("grava"));
            EXPECT_TRUE(estacao->Espera(QStringLiteral("gravou")));
        }
    });

    enum class TOrdem { GravacaoAberta, EntreMontagemETomada, DocumentoNoEnvio };
    struct TCaso {
        const char* nome;
        TOrdem ordem;
    };
    const TCaso casos[] = {
        {"a gravação aberta quando a transmissão chega", TOrdem::GravacaoAberta},
        {"a gravação entre a montagem e a tomada", TOrdem::EntreMontagemETomada},
        {"a gravação com o documento no envio", TOrdem::DocumentoNoEnvio},
    };
    int numero = 700;
    for (const bool mdfe : {false, true}) {
        for (const TCaso& c : casos) {
            SCOPED_TRACE(std::string(mdfe ? "MDF-e: " : "CT-e: ") + c.nome);
            ++numero;
            int id = 0;
            if (mdfe) {
                Config->SetNFLocalSchemas(PastaDados() + QStringLiteral("/schemas/MDFe/PL_MDFe_300"));
                id = Insere(QStringLiteral(
                    "INSERT INTO MDFE (MODELO, SERIE, NMDF, SITUACAO, TPEMIT, MODAL, TPAMB, TPEMIS, UFINI, UFFIM, "
                    "VEIC_PLACA, VEIC_TARA, VEIC_CAP_KG, VEIC_CAP_M3, VEIC_TPROD, VEIC_TPCAR, VEIC_UF, CUNID, QCARGA, "
                    "VCARGA, DATA_CADASTRO, HORA_CADASTRO) VALUES (58, 1, %1, 0, 2, 1, 2, 1, 'SP', 'RJ', 'ABC1D23', "
                    "5000, 10000, 0, 3, 2, 'SP', 1, 1000, 5000, CURRENT_DATE, CURRENT_TIME) RETURNING ID")
                                .arg(numero));
                banco.Executa(QStringLiteral("INSERT INTO MDFE_CARREGA (ID_MDFE, CMUNCARREGA, XMUNCARREGA) VALUES "
                                             "(%1, 3550308, 'SAO PAULO')")
                                  .arg(id));
                banco.Executa(QStringLiteral("INSERT INTO MDFE_CONDUTOR (ID_MDFE, XNOME, CPF) VALUES (%1, 'JOAO DA "
                                             "SILVA', '52998224725')")
                                  .arg(id));
                const int desc = Insere(QStringLiteral("INSERT INTO MDFE_DESCARGA (ID_MDFE, CMUNDESCARGA, "
                                                       "XMUNDESCARGA) VALUES (%1, 3304557, 'RIO DE JANEIRO') "
                                                       "RETURNING ID")
                                            .arg(id));
                banco.Executa(QStringLiteral("INSERT INTO MDFE_DESC_DOC (ID_DESCARGA, MODELO, CHAVE) VALUES (%1, "
                                             "55, '%2')")
                                  .arg(desc)
                                  .arg(ChaveNFe(numero)));
            } else {
                Config->SetNFLocalSchemas(PastaDados() + QStringLiteral("/schemas/CTe/PL_CTe_400"));
                std::shared_ptr<ICT> ct;
                NovoCTModel()->preparaNovo(57, ct);
                PreencheCTeCompleto(*ct, 57);
                ASSERT_TRUE(NovoCTModel()->DefinirAcao(1).DefinirCT(ct).salvar(id));
                banco.Executa(QStringLiteral("INSERT INTO CTE_CARGA (ID_CTE, CUNID, TPMED, QCARGA) VALUES (%1, 1, "
                                             "'PESO BRUTO', 1234.5678)")
                                  .arg(id));
                banco.Executa(QStringLiteral("INSERT INTO CTE_DOC (ID_CTE, TIPO, CHAVE) VALUES (%1, 1, '%2')")
                                  .arg(id)
                                  .arg(ChaveNFe(1)));
            }
            LiberaConexoesBanco();
            TOutraEstacao outra(*servidor, banco.Parametros().LocalBanco);
            estacao = &outra;
            outra.Variavel(QStringLiteral("TIPO"), mdfe ? QStringLiteral("MDFE") : QStringLiteral("CTE"));
            outra.Variavel(QStringLiteral("DOC"), id);
            outra.Variavel(QStringLiteral("CHAVE"), ChaveNFe(numero));
            outra.Variavel(QStringLiteral("ACAO"),
                           c.ordem == TOrdem::GravacaoAberta ? QStringLiteral("segura") : QStringLiteral("espera"));
            ASSERT_TRUE(outra.Inicia(QStringLiteral("TransmissaoComLinhaConcorrente.EstacaoQueGrava")));
            gravaAntesDaTomada = c.ordem == TOrdem::EntreMontagemETomada;
            // No envio o documento já é desta estação: a outra tenta gravar agora.
            const auto gravaNoEnvio = [&outra, c](const std::function<TRespostaHttps()>& resposta) {
                return [&outra, c, resposta] {
                    if (c.ordem == TOrdem::DocumentoNoEnvio) {
                        outra.Avisa(QStringLiteral("grava"));
                        EXPECT_TRUE(outra.Espera(QStringLiteral("gravou")));
                    }
                    return resposta();
                };
            };
            {
                std::lock_guard<std::mutex> g(sefazCTe.trava);
                sefazCTe.quantosEnvios = 0;
                sefazCTe.envios = {gravaNoEnvio(sefazCTe.Protocolo(100, QStringLiteral("Autorizado o uso do CT-e")))};
            }
            {
                std::lock_guard<std::mutex> g(sefazMDFe.trava);
                sefazMDFe.quantosEnvios = 0;
                sefazMDFe.envios = {gravaNoEnvio(sefazMDFe.Autoriza())};
            }
            if (c.ordem == TOrdem::GravacaoAberta) { ASSERT_TRUE(outra.Espera(QStringLiteral("segurando"))); }

            QString xMotivo;
            const auto transmite = [&] {
                auto dox = std::make_shared<TDoxTools>();
                if (mdfe) {
                    TRetornoMDF r;
                    const bool ok = dox->TransmiteMDFe(id, r);
                    xMotivo = r.xMotivo;
                    return ok;
                }
                TRetornoCT r;
                const bool ok = dox->TransmiteCTe(id, r);
                xMotivo = r.xMotivo;
                return ok;
            };
            const bool autorizado = transmite();
            if (c.ordem == TOrdem::GravacaoAberta) outra.Avisa(QStringLiteral("solta"));
            QByteArray saida;
            EXPECT_TRUE(outra.Termina(saida)) << saida.toStdString();
            const QString gravou = QString::fromUtf8(outra.Le(QStringLiteral("gravou")));
            estacao = nullptr;

            int envios = 0;
            if (mdfe) {
                std::lock_guard<std::mutex> g(sefazMDFe.trava);
                envios = sefazMDFe.quantosEnvios;
            } else {
                std::lock_guard<std::mutex> g(sefazCTe.trava);
                envios = sefazCTe.quantosEnvios;
            }
            if (c.ordem == TOrdem::DocumentoNoEnvio) {
                // A gravação chegou com o documento tomado: recusada, com o motivo.
                EXPECT_TRUE(autorizado) << xMotivo.toStdString();
                EXPECT_TRUE(gravou.startsWith(QLatin1String("0 "))) << gravou.toStdString();
                EXPECT_TRUE(gravou.contains(QStringLiteral("não pode mais ser alterado"))) << gravou.toStdString();
            } else {
                // A transmissão esbarrou na gravação: nada saiu, com o motivo,
                // e a linha ficou no documento, que sai com ela na próxima vez.
                EXPECT_FALSE(autorizado) << "o documento saiu sem a linha gravada na outra estação";
                EXPECT_EQ(envios, 0);
                EXPECT_FALSE(xMotivo.trimmed().isEmpty());
                if (c.ordem == TOrdem::EntreMontagemETomada) {
                    EXPECT_TRUE(xMotivo.contains(QStringLiteral("alterado"))) << xMotivo.toStdString();
                    EXPECT_TRUE(xMotivo.contains(QStringLiteral("NADA foi enviado"))) << xMotivo.toStdString();
                }
                EXPECT_TRUE(gravou.startsWith(QLatin1String("1 "))) << gravou.toStdString();
                if (!autorizado) {
                    EXPECT_TRUE(transmite()) << xMotivo.toStdString();
                }
            }
            // O documento autorizado tem todas as linhas que tem no banco.
            if (mdfe) {
                EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM MDFE WHERE ID = %1").arg(id)), 2);
                EXPECT_EQ(XMLGravado(QStringLiteral("MDFE"), id)
                              .count(QLatin1String("<condutor>")),
                          banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE_CONDUTOR WHERE ID_MDFE = %1").arg(id)));
            } else {
                EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM CTE WHERE ID = %1").arg(id)), 2);
                EXPECT_EQ(XMLGravado(QStringLiteral("CTE"), id)
                              .count(QLatin1String("<infNFe>")),
                          banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CTE_DOC WHERE ID_CTE = %1").arg(id)));
            }
        }
    }
    DefineAntesDeRegistrarEnvioDocumento(nullptr);
    DefinePreparoComponente(nullptr);
    DefineEspera(nullptr);
    Config.reset();
}

} // namespace

} // namespace transporte_linha_concorrente_test
