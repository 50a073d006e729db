#pragma once
// Diagnóstico de conexão: os testes que o suporte roda para saber por que a
// máquina não fala com o serviço da Velmarde, com a SEFAZ ou com o servidor do
// banco (qual OpenSSL foi carregado e quais existem, proxy e hosts, DNS, TCP
// puro, HTTPS, relógio e banco), num relatório em português com veredito e
// avisos. A entrada é Tools->DiagnosticoConexao; as etapas ficam expostas
// aqui para os testes.
#include <QString>
#include <QStringList>

#include <functional>

// Os fatos reunidos enquanto o relatório é escrito.
struct TDiagFatos {
    bool OpenSSLCarregado = false;
    QString VersaoOpenSSL;
    QString CaminhoLibcrypto;
    bool OpenSSLAntigo = false;
    bool OpenSSLForaDaPasta = false;
    bool OpenSSLNomesAntigos = false;
    bool ProxyLigado = false;
    QString ProxyTexto;
    bool HostsComLinha = false;
    bool NomeVendorResolve = false;
    bool OutroNomeResolve = false;
    bool NomeNaMaquina = false;
    bool Porta80Vendor = false;
    bool Porta443Vendor = false;
    bool Porta443Engolida = false;
    bool Porta443Referencia = false;
    bool HTTPVendor = false;
    bool HTTPSVendor = false;
    bool HTTPSReferencia = false;
    bool HoraLida = false;
    int DiferencaMinutos = 0;
    bool BancoEmRede = false;
    bool PortaBancoAberta = false;
    bool ArquivoBancoExiste = false;
    bool FbclientNaPasta = false; // aqui: a biblioteca cliente do Firebird carregou
};

// Os destinos testados, num só lugar. Os testes os trocam por endereços de
// 127.0.0.1 (DefineDestinosDiagnostico); vazio volta aos padrões.
struct TDiagDestinos {
    QString Vendor;             // host do serviço da Velmarde (de "Api Endereco")
    QString Consulta;           // serviço público de consulta de CNPJ
    QString NomeConsulta;       // como ele é procurado no arquivo hosts
    QString Referencia;         // site grande que está sempre no ar
    int PortaHTTP = 80;
    int PortaHTTPS = 443;
    QString ArquivoHosts;       // /etc/hosts
    QStringList PastasOpenSSL;  // além da pasta do programa
    static TDiagDestinos Padrao();
};
void DefineDestinosDiagnostico(const TDiagDestinos* destinos);
TDiagDestinos DestinosDiagnostico();

// Etapa: texto de situação no painel de carregamento (e a janela repinta).
void DiagEtapa(const QString& texto);
// Caminho completo da biblioteca carregada que contém o endereço dado;
// "(não carregado)" sem ele.
QString DiagCaminhoModulo(const void* endereco);
// Versão de um arquivo de OpenSSL: vazio quando ele não existe, "EXISTE mas
// não carrega", o texto de OpenSSL_version/SSLeay_version(0), ou "presente".
QString DiagVersaoOpenSSL(const QString& arquivo);
void DiagListaOpenSSL(QStringList& linhas, const QString& pasta, TDiagFatos& fatos);
bool DiagResolveNome(QStringList& linhas, const QString& host, bool& naMaquina);
bool DiagTestaPorta(QStringList& linhas, const QString& host, int porta, bool& engolido);
bool DiagTestaHTTP(QStringList& linhas, const QString& endereco, QString& data);
bool DiagLeProxy(QString& texto);
bool DiagConfereHosts(QStringList& linhas, const QString& arquivo, const QString& nomeConsulta);
bool DiagDiferencaRelogio(const QString& data, int& minutos);
bool DiagVeredito(QStringList& linhas, const TDiagFatos& fatos, const QString& vendor);
void DiagAvisos(QStringList& linhas, const TDiagFatos& fatos);

// O relatório inteiro; true quando o veredito não achou problema.
bool DiagnosticoCompleto(QStringList& linhas);
// Formatação "%-Ns" das linhas (o texto completado com brancos à direita).
QString DiagColuna(const QString& texto, int largura);
