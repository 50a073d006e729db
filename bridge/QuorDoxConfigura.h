#pragma once
// Rotinas da ponte fiscal usadas por toda operação fiscal: preparo dos
// componentes (certificado, transporte, modelo, ambiente, pastas, responsável
// técnico), pastas de schemas, situação da nota pelo cStat, texto de situação
// na camada "Carregando", espera que bombeia a fila de mensagens e o conserto
// de textos com UTF-8 duplo.
#include <QString>

#include <functional>

class TDoxDFe;
class TDoxNFe;
class TQuorDB;
namespace mdfe {
class TDoxMDFe;
}
namespace cte {
class TDoxCTe;
}

// Segurança de qualquer componente fiscal: tipo 0 = arquivo A1 (OpenSSL para
// criptografia e HTTP); outro = certificado do repositório pelo número de
// série. TLS 1.2 e assinatura pela libxml2 sempre.
// Certificado A3 (do repositório, pelo número de série): registra o
// repositório desta plataforma (cartão ou token por PKCS#11) com o módulo das
// configurações. Pode ser chamado mais de uma vez.
void PreparaRepositorioCertificados();

void ConfiguraDFe(TDoxDFe& componente, int tipoCertificado, const QString& arquivoPFX, const QString& senha,
                  const QString& numeroSerie);
// Componente da NF-e para o modelo 55 ou 65, pelas configurações atuais. O
// token do CSRT já lido pode vir de quem chama; nulo: lido aqui.
void ConfiguraNFe(TDoxNFe& nfe, int modelo, const QString* csrt = nullptr);
// Componente do MDF-e pelas configurações atuais: as mesmas da NF-e, com o
// leiaute 3.00, emissão normal, a pasta de schemas do MDF-e, os manifestos e
// eventos na pasta dos XML e o token do responsável técnico do ambiente.
void ConfiguraMDFe(mdfe::TDoxMDFe& mdfe);
// Componente do CT-e pelas mesmas configurações da NF-e: modelo 57 é o CT-e,
// qualquer outro o CT-e OS; leiaute 4.00, emissão normal, pastas do CT-e e
// sem o token do responsável técnico.
void ConfiguraCTe(cte::TDoxCTe& cte, int modelo);

// Pasta de schemas configurada, absoluta e com a barra final ("Schemas" quando
// vazia, ".\" tirado, relativa à pasta do programa).
QString PastaSchemas(const QString& pasta);
// Há pelo menos um "*.xsd" na pasta?
bool ExisteSchema(const QString& pasta);
// A pasta dos schemas de cada tipo de documento ("NFe/PL_010b_V1.30",
// "CTe/PL_CTe_400", "MDFe/PL_MDFe_300"): a configurada quando tem o schema
// principal do tipo; senão o pacote do tipo achado a partir dela (ela, o pai
// ou o avô: a raiz "Schemas", a pasta de um tipo ou o pacote de outro); senão
// o dos "Schemas" do programa. Sem nenhum: a configurada quando tem algum
// ".xsd", senão a subpasta do tipo quando existe, senão a configurada.
QString PastaSchemasNFe(const QString& pasta);
QString PastaSchemasCTe(const QString& pasta);
QString PastaSchemasMDFe(const QString& pasta);

// Situação da nota pelo cStat da resposta: 100, 120, 150 autorizada (2);
// 110, 301, 302, 303 denegada (5); qualquer outro rejeitada (3).
int SituacaoPorCStat(int cStat);

// Token do responsável técnico (CSRT) do ambiente, guardado cifrado nas
// configurações da empresa (CONFIG "NF_CSRT_PRODUCAO" e
// "NF_CSRT_HOMOLOGACAO"); vazio quando não configurado (a nota sai sem o
// hash do CSRT). Com db, lido na conexão de quem chama.
QString CSRTConfigurado(bool producao, TQuorDB* db = nullptr);
// O campo do CONFIG do token do ambiente e o token a partir do valor guardado
// nele (vazio quando não há ou é ilegível: cifrado com a "Chave Cifra" de
// outra instalação), para quem lê o CONFIG junto com outros campos. Um valor
// antigo, na codificação interna, é lido e regravado cifrado.
QString CampoConfigCSRT(bool producao);
QString CSRTDoValorGuardado(const QString& campo, const QString& valor);
void GravaCSRT(bool producao, const QString& token);

// Texto da situação na camada "Carregando" da janela principal, e a fila de
// mensagens processada uma vez. Sem janela (quem mostra não foi definido),
// só processa a fila.
void AtualizaStatus(const QString& texto);
// Quem mostra o texto de situação (a janela principal; os testes gravam).
void DefineMostraStatus(std::function<void(const QString&)> mostra);
// Espera em fatias de 200 ms, processando a fila depois de cada uma.
void Aguarda(int milissegundos);
// Quem espera (os testes trocam por um relógio que só conta); vazio volta ao padrão.
void DefineEspera(std::function<void(int)> espera);

// Byte da página Windows-1252 da unidade UTF-16; -1 quando a página não tem.
int UnicodeParaCP1252(char16_t codigo);
// Conserta um texto cujo UTF-8 foi codificado duas vezes; senão volta igual.
QString CorrigeUTF8Duplo(const QString& texto);
// Bytes UTF-8 válidos ficam; outros são lidos como Windows-1252.
QString GaranteUTF8(const QByteArray& texto);

// Preparo extra de todo componente configurado pela ponte, depois das
// configurações (os testes apontam a tabela de serviços e a AC para a
// autorizadora falsa). Vazio: nada.
void DefinePreparoComponente(std::function<void(TDoxDFe&)> preparo);
